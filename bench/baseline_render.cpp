// The plain renderer whole renders are measured against: the start-up view's arithmetic written the
// simple way, one pixel at a time in doubles with the C library's logarithm, and no engine.
//
//   kestrova_bench_baseline WIDTHxHEIGHT N OUTPUT.pgm
//
// writes the image's slots (0 to 255, as kestrova-render --slots --format pgm does) to OUTPUT.pgm;
// N is even, as kestrova-render's iterations are.
// Bad arguments exit 2, a file that cannot be written exits 1.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The start-up view: a and b from 2 to 4, sequence AB, no warm-up, Morph 1, First X 0.5,
// Contrast 128, and the floor 10^-307 of a product that reached 0.
constexpr double a_min = 2.0;
constexpr double a_max = 4.0;
constexpr double b_min = 2.0;
constexpr double b_max = 4.0;
constexpr double morph = 1.0;
constexpr double first_x = 0.5;
constexpr double contrast = 128.0;
constexpr double floor_value = 1e-307;

// The slot of one pixel: the product of its N factors, carrying its own binary exponent, and one
// logarithm at the end (docs/algorithm.md).
int pixel_slot(double a, double b, int n, double log_offset, double row_log_b) {
    const double h = morph / 2;
    double x = first_x;
    double p = 1.0;
    long exponent = 0;
    for (int step = 0; step < n; ++step) {
        if (step % 2 == 0) {
            x = x * a * (1.0 - x);
            p = p * ((h - x) * a);
        } else {
            x = x * b * (1.0 - x);
            p = p * (h - x);
        }
        const double m = std::fabs(p);
        if (m != 0.0 && m < 0x1p-600) {
            p *= 0x1p600;
            exponent -= 600;
        } else if (std::isfinite(m) && m > 0x1p600) {
            p *= 0x1p-600;
            exponent += 600;
        }
    }
    double log_p = 0.0;
    const double m = std::fabs(p);
    if (m == 0.0) {
        log_p = std::log(floor_value);
    } else if (!std::isfinite(m)) {
        log_p = m;
    } else {
        int k = 0;
        const double f = std::frexp(m, &k);
        const long e = k + exponent;
        const double value = e >= -1021 && e <= 1024 ? std::ldexp(f, static_cast<int>(e)) : 0.0;
        log_p = value >= floor_value ? std::log(value) : std::log(f) + e * std::numbers::ln2;
    }
    const double lambda = ((log_p + log_offset) + row_log_b) / n;
    if (std::isnan(lambda) || lambda > 0.0) {
        return 255;
    }
    const double s = std::fabs(lambda) * contrast;
    return s < 256.0 ? static_cast<int>(s) : 255;
}

bool parse_int(std::string_view text, int &value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char **argv) {
    int width = 0;
    int height = 0;
    int n = 0;
    if (argc != 4) {
        std::fprintf(stderr, "usage: kestrova_bench_baseline WIDTHxHEIGHT N OUTPUT.pgm\n");
        return 2;
    }
    const std::string_view size = argv[1];
    const std::size_t x = size.find('x');
    if (x == std::string_view::npos || !parse_int(size.substr(0, x), width) ||
        !parse_int(size.substr(x + 1), height) || width < 1 || height < 1 || width > 65536 ||
        height > 65536) {
        std::fprintf(stderr, "kestrova_bench_baseline: expected a size such as 1024x1024, got %s\n",
                     argv[1]);
        return 2;
    }
    if (!parse_int(argv[2], n) || n < 2 || n > 65536 || n % 2 != 0) {
        std::fprintf(stderr,
                     "kestrova_bench_baseline: expected an even N from 2 to 65536, got %s\n",
                     argv[2]);
        return 2;
    }

    std::vector<unsigned char> image(static_cast<std::size_t>(width) * height);
    const double dx = (a_max - a_min) / width;
    const double dy = (b_max - b_min) / height;
    const double log_offset = n * std::numbers::ln2;
    const int b_steps = n / 2;
    double b = b_min;
    for (int row = 0; row < height; ++row) {
        const double row_log_b = std::log(b) * b_steps;
        double a = a_min;
        for (int column = 0; column < width; ++column) {
            image[static_cast<std::size_t>(row) * width + column] =
                static_cast<unsigned char>(pixel_slot(a, b, n, log_offset, row_log_b));
            a += dx;
        }
        b += dy;
    }

    std::FILE *out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    const bool written = std::fprintf(out, "P5\n%d %d\n255\n", width, height) > 0 &&
                         std::fwrite(image.data(), 1, image.size(), out) == image.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[3]);
        std::remove(argv[3]);
        return 1;
    }
    return 0;
}
