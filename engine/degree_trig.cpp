// Sine and cosine of degrees: the angle reduced exactly to [0, 360), then by the symmetries to
// [0, 45] (each step an exact subtraction), turned into radians as a sum of two doubles, and the
// polynomials of sine and cosine on [-pi/4, pi/4] with the radians' tail.
#include "engine/degree_trig.h"

#include <cmath>

namespace {

// pi / 180 as a sum of two doubles.
constexpr double radians_high = 0x1.1df46a2529d39p-6;
constexpr double radians_low = 0x1.5c1d8becdd291p-62;

constexpr double s1 = -0x1.5555555555549p-3;
constexpr double s2 = 0x1.111111110f8a6p-7;
constexpr double s3 = -0x1.a01a019c161d5p-13;
constexpr double s4 = 0x1.71de357b1fe7dp-19;
constexpr double s5 = -0x1.ae5e68a2b9cebp-26;
constexpr double s6 = 0x1.5d93a5acfd57cp-33;
constexpr double c1 = 0x1.555555555554cp-5;
constexpr double c2 = -0x1.6c16c16c15177p-10;
constexpr double c3 = 0x1.a01a019cb159p-16;
constexpr double c4 = -0x1.27e4f809c52adp-22;
constexpr double c5 = 0x1.1ee9ebdb4b1c4p-29;
constexpr double c6 = -0x1.8fae9be8838d4p-37;

// |a| mod 360, exactly: 360 x 2^j taken away wherever it fits, largest first. Each subtraction
// is of two numbers within a factor 2 of each other, so it is exact.
double reduced(double a) {
    a = a < 0.0 ? -a : a;
    double step = 360.0;
    while (step * 2.0 <= a) {
        step *= 2.0;
    }
    for (; step >= 360.0; step *= 0.5) {
        if (a >= step) {
            a -= step;
        }
    }
    return a;
}

// x = high + low, the product d x pi / 180 to about 106 bits: d x radians_high exactly by
// Dekker's product, plus d x radians_low.
struct radians {
    double high;
    double low;
};

constexpr double splitter = 134217729.0;  // 2^27 + 1

radians to_radians(double d) {
    const double p = d * radians_high;
    const double dc = splitter * d;
    const double dh = dc - (dc - d);
    const double dl = d - dh;
    const double rc = splitter * radians_high;
    const double rh = rc - (rc - radians_high);
    const double rl = radians_high - rh;
    const double error = ((dh * rh - p) + dh * rl + dl * rh) + dl * rl;
    const double tail = error + d * radians_low;
    const double high = p + tail;
    return {high, tail - (high - p)};
}

// sin(x + y) for |x + y| <= pi / 4, y the tail of x.
double sine(radians r) {
    const double x = r.high;
    const double z = x * x;
    const double v = z * x;
    const double p = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
    return x - ((z * (0.5 * r.low - v * p) - r.low) - v * s1);
}

// cos(x + y) for |x + y| <= pi / 4, y the tail of x.
double cosine(radians r) {
    const double x = r.high;
    const double z = x * x;
    const double p = z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6)))));
    const double half = 0.5 * z;
    const double w = 1.0 - half;
    return w + (((1.0 - w) - half) + (z * p - x * r.low));
}

// sin and cos of a in [0, 90] degrees, by sin a = cos(90 - a) above 45.
double sine_of_quadrant(double a) {
    return a <= 45.0 ? sine(to_radians(a)) : cosine(to_radians(90.0 - a));
}
double cosine_of_quadrant(double a) {
    return a <= 45.0 ? cosine(to_radians(a)) : sine(to_radians(90.0 - a));
}

}  // namespace

// For a in [0, 360): sin(a - 180) = -sin a, sin(180 - a) = sin a; cos(a - 180) = -cos a,
// cos(180 - a) = -cos a.
double sin_degrees(double degrees) {
    if (degrees - degrees != 0.0) {
        return degrees - degrees;  // NaN for an infinity or a NaN
    }
    double a = reduced(degrees);
    bool negative = std::signbit(degrees);
    if (a >= 180.0) {
        a -= 180.0;
        negative = !negative;
    }
    const double s = sine_of_quadrant(a > 90.0 ? 180.0 - a : a);
    return negative ? -s : s;
}

double cos_degrees(double degrees) {
    if (degrees - degrees != 0.0) {
        return degrees - degrees;
    }
    double a = reduced(degrees);
    bool negative = false;
    if (a >= 180.0) {
        a -= 180.0;
        negative = true;
    }
    if (a > 90.0) {
        a = 180.0 - a;
        negative = !negative;
    }
    const double c = cosine_of_quadrant(a);
    return negative ? -c : c;
}
