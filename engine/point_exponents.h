// The exponents of arbitrary points (a, b, c) of the three-rate space, many at once, in the
// vectorised kernel's lanes: what a ray marcher or a mesher of the space samples.
#pragma once

#include <cstddef>

#include "engine/jfractal.h"
#include "engine/lyap_view.h"

// A view's sequence, warm-up, iterations, Morph and First X, set up once; its region, c and
// colouring play no part. Each point's exponent is, bit for bit, what a pass gives the pixel of
// rates a and b in an image of the view at rate c: the plain loop's, whatever the batch the point
// comes in. Rates are taken as given, not clamped as a pass clamps a region's ends. Computing
// changes nothing in it, so any number of threads may compute at once.
class point_exponents {
  public:
    explicit point_exponents(const lyap_view &view);

    // lambda[n] = the exponent at (a[n], b[n], c[n]) for n < count, by the vectorised kernel.
    void compute(const double *a, const double *b, const double *c, std::size_t count,
                 double *lambda) const;
    // The same by the plain loop, one point at a time: what compute is held to.
    void compute_plain(const double *a, const double *b, const double *c, std::size_t count,
                       double *lambda) const;

  private:
    // The logarithm of the point's product by the plain loop.
    double plain_logarithm(double a, double b, double c) const;

    // A record of the view at a size of one pixel, its pass's working values set.
    JFRACTAL prepared_;
    int b_steps_;
};
