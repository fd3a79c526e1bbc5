// e^x: x = k ln 2 + r with |r| <= ln 2 / 2 by a two-part ln 2, e^r from a rational form in r
// whose polynomial in r^2 is a minimax fit, and 2^k put into the exponent's bits.
#include "engine/portable_exp.h"

#include <bit>
#include <cstdint>

namespace {

// ln2_high ends in 20 zero bits, so that k x ln2_high is exact for every k here.
constexpr double ln2_high = 0x1.62e42feep-1;
constexpr double ln2_low = 0x1.a39ef35793c76p-33;
constexpr double inverse_ln2 = 0x1.71547652b82fep0;
constexpr double overflow_above = 0x1.62e42fefa39efp9;    // ln of the largest double
constexpr double underflow_below = -0x1.74910d52d3051p9;  // ln of half the least subnormal
constexpr double p1 = 0x1.555555555553ep-3;
constexpr double p2 = -0x1.6c16c16bebd93p-9;
constexpr double p3 = 0x1.1566aaf25de2cp-14;
constexpr double p4 = -0x1.bbd41c5d26bf1p-20;
constexpr double p5 = 0x1.6376972bea4d0p-25;

// y x 2^k for y in [0.5, 2] and k from -1075 to 1024, rounded once where the result is subnormal.
double scaled(double y, int k) {
    if (k >= -1021) {
        if (k > 1023) {
            return y * 2.0 * std::bit_cast<double>(std::uint64_t(1023 + k - 1) << 52);
        }
        return y * std::bit_cast<double>(std::uint64_t(1023 + k) << 52);
    }
    return (y * std::bit_cast<double>(std::uint64_t(1023 + k + 1000) << 52)) * 0x1p-1000;
}

}  // namespace

double portable_exp(double x) {
    if (x != x) {
        return x + x;
    }
    if (x > overflow_above) {
        return x * 0x1p1023;  // +inf
    }
    if (x < underflow_below) {
        return 0.0;
    }
    const double magnitude = x < 0.0 ? -x : x;
    if (magnitude < 0x1p-28) {
        return 1.0 + x;
    }
    int k = 0;
    double high = x;
    double low = 0.0;
    if (magnitude > 0.5 * 0x1.62e42fefa39efp-1) {
        const double rounded = inverse_ln2 * x + (x < 0.0 ? -0.5 : 0.5);
        k = static_cast<int>(rounded);
        const double kd = k;
        high = x - kd * ln2_high;
        low = kd * ln2_low;
    }
    const double r = high - low;
    const double t = r * r;
    const double c = r - t * (p1 + t * (p2 + t * (p3 + t * (p4 + t * p5))));
    if (k == 0) {
        return 1.0 - ((r * c) / (c - 2.0) - r);
    }
    const double y = 1.0 - ((low - (r * c) / (2.0 - c)) - high);
    return scaled(y, k);
}
