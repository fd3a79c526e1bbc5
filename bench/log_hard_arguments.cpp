// Searches for the logarithm's hard arguments: the doubles whose fast path, were its rounding test
// to accept it, would round ln x the wrong way. correct_log must hand each of them to the exact
// slow path, so a rounding test that lets too much through misrounds exactly these; the test keeps
// a table of them.
//
//   kestrova_log_hard_arguments COUNT [SEED [THREADS [KEEP]]]
//
// Draws COUNT random doubles from each family below (split over THREADS threads, 6 by default,
// from Mersenne Twisters seeded from SEED, 1 by default) and compares the fast path's result with
// MPFR's wherever its rounding test leaves the rounding open. Of the arguments where they differ it
// prints, family by family as lines of a C++ table, the KEEP (8 by default) of largest margin and
// the KEEP nearest to a rounding boundary. The margin is (1/2 ulp - |remainder|) / bound: how far
// inside its error bound the fast path's own estimate lies from the rounding boundary, so that a
// rounding test shrinking the bound by a factor f lets through, and misrounds, the arguments of
// margin above 1/f. The distance is that of ln x itself to the boundary, in ulps of the result.
// The same arguments give the same lines.
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "engine/correct_log.h"
#include "engine/correct_log_body.h"

namespace {

typedef double v1d __attribute__((vector_size(8)));

// Where the arguments come from. The fast path's error is largest against an ulp of the result
// where ln x is small, so the random families zoom in on 1. The last family is no sample but every
// double whose logarithm lies within a few ulps of a power of two, where the lower half ulp of the
// result is the shorter one.
enum family { whole_range, binades_near_one, near_one, near_powers_of_two, family_count };

const char *const family_names[family_count] = {
    "whole range: random biased exponent and significand",
    "binades 2^-4 to 2^4: random exponent and significand",
    "around 1: 1 + t or 1 - t, t of random exponent 2^-9 to 2^-52 and significand",
    "every x whose ln x is within 4 ulps of a power of two or its negative",
};

double draw(family f, std::mt19937_64 &random) {
    const std::uint64_t significand = random() & ((std::uint64_t{1} << 52) - 1);
    switch (f) {
        case whole_range: {
            const std::uint64_t exponent =
                std::uniform_int_distribution<std::uint64_t>(0, 2046)(random);
            const std::uint64_t bits = exponent << 52 | significand;
            return bits == 0 ? 0x1p-1074 : std::bit_cast<double>(bits);
        }
        case binades_near_one: {
            const std::uint64_t exponent =
                std::uniform_int_distribution<std::uint64_t>(1023 - 4, 1023 + 3)(random);
            return std::bit_cast<double>(exponent << 52 | significand);
        }
        default: {
            const int e = std::uniform_int_distribution<int>(9, 52)(random);
            const double t =
                std::ldexp(std::bit_cast<double>(0x3ff0000000000000 | significand), -e);
            // 1 - t for t below 2^-53 would round back to 1.
            return (random() & 1) != 0 ? 1.0 + t : 1.0 - t;
        }
    }
}

// The doubles x with ln x within 4 ulps of +-2^j, for every j that a double's logarithm reaches:
// the doubles between exp(+-2^j (1 -+ 2^-50)), found by MPFR's exponential.
std::vector<double> near_powers_of_two_arguments() {
    std::vector<double> x;
    mpfr_t value;
    mpfr_init2(value, 256);
    for (int j = -60; j <= 9; ++j) {
        for (const double sign : {1.0, -1.0}) {
            double ends[2];
            for (int end = 0; end < 2; ++end) {
                mpfr_set_d(value, sign * std::ldexp(1.0 + (end == 0 ? -0x1p-50 : 0x1p-50), j),
                           MPFR_RNDN);
                mpfr_exp(value, value, MPFR_RNDN);
                ends[end] = mpfr_get_d(value, end == 0 ? MPFR_RNDD : MPFR_RNDU);
            }
            const double low = std::min(ends[0], ends[1]);
            const double high = std::max(ends[0], ends[1]);
            for (double v = low; v <= high; v = std::nextafter(v, INFINITY)) {
                if (v != 1.0) {
                    x.push_back(v);
                }
            }
        }
    }
    mpfr_clear(value);
    return x;
}

struct hard_argument {
    double x;
    double margin;
    double distance;
};

// ln x against MPFR at a precision far past any double's hardest case.
class reference {
  public:
    reference() {
        mpfr_inits2(53, argument_, rounded_, static_cast<mpfr_ptr>(nullptr));
        mpfr_inits2(256, exact_, boundary_, static_cast<mpfr_ptr>(nullptr));
    }
    ~reference() {
        mpfr_clears(argument_, rounded_, exact_, boundary_, static_cast<mpfr_ptr>(nullptr));
    }
    reference(const reference &) = delete;
    reference &operator=(const reference &) = delete;

    double rounded(double x) {
        mpfr_set_d(argument_, x, MPFR_RNDN);
        mpfr_log(rounded_, argument_, MPFR_RNDN);
        return mpfr_get_d(rounded_, MPFR_RNDN);
    }

    // |ln x - m| / (above - below), m being the midpoint between the doubles below and above
    // ln x.
    double distance(double x) {
        mpfr_set_d(argument_, x, MPFR_RNDN);
        mpfr_log(exact_, argument_, MPFR_RNDN);
        const double below = mpfr_get_d(exact_, MPFR_RNDD);
        const double above = std::nextafter(below, INFINITY);
        mpfr_set_d(boundary_, below, MPFR_RNDN);
        mpfr_add_d(boundary_, boundary_, above, MPFR_RNDN);
        mpfr_div_2ui(boundary_, boundary_, 1, MPFR_RNDN);
        mpfr_sub(boundary_, exact_, boundary_, MPFR_RNDN);
        return std::fabs(mpfr_get_d(boundary_, MPFR_RNDN)) / (above - below);
    }

  private:
    mpfr_t argument_, rounded_, exact_, boundary_;
};

// The arguments among next(0 .. count) that the fast path misrounds; next(i) gives the i-th.
template <typename Next>
std::vector<hard_argument> search(long long count, Next next, long long &undecided_count) {
    reference mpfr;
    std::vector<hard_argument> found;
    for (long long i = 0; i < count; ++i) {
        const v1d x = {next(i)};
        decltype(x < x) undecided;
        correct_log_vector::fast_log(x, undecided);
        if (undecided[0] == 0 || x[0] == 1.0) {
            continue;
        }
        ++undecided_count;
        v1d remainder, bound;
        const double result = correct_log_vector::estimate_log(x, remainder, bound)[0];
        if (std::bit_cast<std::uint64_t>(result) ==
            std::bit_cast<std::uint64_t>(mpfr.rounded(x[0]))) {
            continue;
        }
        int exponent = 0;
        std::frexp(result, &exponent);
        const double half_ulp = std::ldexp(1.0, exponent - 54);
        found.push_back(
            {x[0], (half_ulp - std::fabs(remainder[0])) / bound[0], mpfr.distance(x[0])});
    }
    return found;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: %s COUNT [SEED [THREADS [KEEP]]]\n", argv[0]);
        return 2;
    }
    const long long count = std::strtoll(argv[1], nullptr, 10);
    const std::uint64_t seed = argc >= 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int threads = argc >= 4 ? std::atoi(argv[3]) : 6;
    const std::size_t keep = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 8;
    if (count <= 0 || threads <= 0) {
        std::fprintf(stderr, "%s: COUNT and THREADS must be positive\n", argv[0]);
        return 2;
    }
    const std::vector<double> listed = near_powers_of_two_arguments();
    for (int f = 0; f < family_count; ++f) {
        const long long total =
            f == near_powers_of_two ? static_cast<long long>(listed.size()) : count;
        std::vector<std::vector<hard_argument>> found(threads);
        std::vector<long long> undecided(threads, 0);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            const long long first = total / threads * t + std::min<long long>(t, total % threads);
            const long long share = total / threads + (t < total % threads ? 1 : 0);
            workers.emplace_back([&, f, t, first, share] {
                if (f == near_powers_of_two) {
                    found[t] = search(
                        share, [&](long long i) { return listed[first + i]; }, undecided[t]);
                    return;
                }
                std::mt19937_64 random(seed * 1000 + static_cast<std::uint64_t>(f * threads + t));
                found[t] = search(
                    share, [&](long long) { return draw(static_cast<family>(f), random); },
                    undecided[t]);
            });
        }
        for (std::thread &w : workers) {
            w.join();
        }
        std::vector<hard_argument> all;
        long long open = 0;
        for (int t = 0; t < threads; ++t) {
            all.insert(all.end(), found[t].begin(), found[t].end());
            open += undecided[t];
        }
        std::printf(
            "    // %s: %lld arguments, %lld left open by the fast path, %zu misrounded by "
            "it\n",
            family_names[f], total, open, all.size());
        // The largest margins first, then the nearest to a boundary among the rest.
        const auto by_margin = [](const hard_argument &a, const hard_argument &b) {
            return a.margin != b.margin ? a.margin > b.margin : a.x < b.x;
        };
        const auto by_distance = [](const hard_argument &a, const hard_argument &b) {
            return a.distance != b.distance ? a.distance < b.distance : a.x < b.x;
        };
        const std::size_t first = std::min(keep, all.size());
        std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(first), all.end(),
                          by_margin);
        const std::size_t second = std::min(keep, all.size() - first);
        std::partial_sort(all.begin() + static_cast<std::ptrdiff_t>(first),
                          all.begin() + static_cast<std::ptrdiff_t>(first + second), all.end(),
                          by_distance);
        for (std::size_t i = 0; i < first + second; ++i) {
            std::printf("    %a,  // margin %.3g, 2^%.1f ulp from the boundary\n", all[i].x,
                        all[i].margin, std::log2(all[i].distance));
        }
    }
    return 0;
}
