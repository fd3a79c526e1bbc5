// The Lyapunov field of a view as the space's sampler: the engine's exponents of points, computed
// in the vectorised kernel's lanes.
#pragma once

#include "engine/point_exponents.h"
#include "space/ray_picture.h"

// The exponent at each point, what a 2-D render of the view at that rate c gives the pixel of
// those rates a and b, bit for bit.
class lyapunov_field : public field_sampler {
  public:
    explicit lyapunov_field(const lyap_view &view) : exponents_(view) {}

    void sample(const double *a, const double *b, const double *c, std::size_t count,
                double *lambda) const override {
        exponents_.compute(a, b, c, count, lambda);
    }

  private:
    point_exponents exponents_;
};
