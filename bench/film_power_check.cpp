// Checks the sizes of random zoom films' frames against MPFR's correctly rounded power, and counts
// the frames where the C library's std::pow would have given another region.
//
//   kestrova_check_film_power FILMS [SEED]
#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "tools/film.h"

namespace {

// (high - low) x q^t for the sizes' ratio q, as a film sizes frame i, with q^t from `power`.
template <typename Power>
double frame_low(const render_options &film, double t, Power power) {
    const double low = film.view.a_min;
    const double high = film.view.a_max;
    // The centre moves linearly in t while the size below changes by a constant factor per frame.
    // main compares the results with !=, so even another order of operations here could count as a
    // difference.
    const double centre =
        (low + high) / 2 + t * ((film.to.a_min + film.to.a_max) / 2 - (low + high) / 2);
    const double size = (high - low) * power((film.to.a_max - film.to.a_min) / (high - low), t);
    return centre - size / 2;
}

double mpfr_power(double q, double t) {
    mpfr_t base;
    mpfr_t exponent;
    // 53 bits is a double's precision, so both arguments convert exactly and the power is rounded
    // once.
    mpfr_inits2(53, base, exponent, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(base, q, MPFR_RNDN);
    mpfr_set_d(exponent, t, MPFR_RNDN);
    mpfr_pow(base, base, exponent, MPFR_RNDN);
    const double p = mpfr_get_d(base, MPFR_RNDN);
    mpfr_clears(base, exponent, static_cast<mpfr_ptr>(nullptr));
    return p;
}

// std::pow is overloaded and cannot be deduced as frame_low's Power; this names one version.
double libm_power(double q, double t) { return std::pow(q, t); }

}  // namespace

int main(int argc, char **argv) {
    // atol gives 0 for text that is not a number, so that ends here too.
    if (argc < 2 || argc > 3 || std::atol(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: kestrova_check_film_power FILMS [SEED]\n");
        return 2;
    }
    const long films = std::atol(argv[1]);
    std::mt19937_64 random(argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 21);
    std::uniform_real_distribution<double> start(2.5, 3.5);
    // Even 2^-40 is 2048 times the 2^-51 spacing of doubles between 2 and 4, so a_max stays above
    // a_min and frame_low does not divide by zero.
    std::uniform_real_distribution<double> size_exponent(-40.0, 40.0);
    long frames = 0;
    long against_mpfr = 0;
    long against_libm = 0;
    for (long n = 0; n < films; ++n) {
        render_options film;
        film.view.a_min = start(random);
        film.view.a_max = film.view.a_min + std::exp2(size_exponent(random));
        film.to = {start(random), 0.0, film.view.b_min, film.view.b_max};
        film.to.a_max = film.to.a_min + std::exp2(size_exponent(random));
        film.frames = 3 + static_cast<int>(random() % 200);
        film.output = "frame-%d.png";
        // The first and last frames are left out, so t lies strictly between 0 and 1; with 3
        // frames only i = 1 remains, at t = 0.5.
        for (int i = 1; i < film.frames - 1; ++i) {
            const double low = frame_options(film, i).view.a_min;
            const double t = static_cast<double>(i) / (film.frames - 1);
            ++frames;
            against_mpfr += low != frame_low(film, t, mpfr_power);
            against_libm += low != frame_low(film, t, libm_power);
        }
    }
    std::printf("%ld frames of %ld films: %ld differ from MPFR's power, %ld from std::pow's\n",
                frames, films, against_mpfr, against_libm);
    // Differences from std::pow are only reported; they do not fail the check.
    return against_mpfr == 0 ? 0 : 1;
}
