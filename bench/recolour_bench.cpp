// Recolouring a finished 1920 x 1080 image: the painter over a field of real exponents (the
// README's Zircon Zity), per mapping, with and without relief, on one thread and split by rows
// over the machine's threads; the same formulas written plainly, the baseline the painter is
// measured against; and the lattice that equalise samples, computed once per view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/colour_painter.h"
#include "engine/colour_presets.h"
#include "engine/lyap_view.h"
#include "engine/render_job.h"

namespace {

constexpr int width = 1920;
constexpr int height = 1080;

lyap_view zircon_zity() {
    lyap_view v;
    v.a_min = 3.4;
    v.a_max = 4.0;
    v.b_min = 2.5;
    v.b_max = 3.4;
    v.iterations = 512;
    v.sequence = "BBBBBBAAAAAA";
    v.warm_up = 600;
    v.contrast = 300.0;
    return v;
}

int machine_threads() { return std::max(1u, std::thread::hardware_concurrency()); }

// The view's exponents at 1920 x 1080, computed once on all threads.
const std::vector<double> &field() {
    static const std::vector<double> lambda = [] {
        const render_job job(zircon_zity(), width, height);
        std::vector<unsigned char> slots(static_cast<std::size_t>(width) * height);
        std::vector<double> exponents(slots.size());
        const std::atomic<std::int32_t> never{0};
        const int threads = machine_threads();
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&, i] {
                job.render(i, threads, slots.data(), width, exponents.data(), width, never);
            });
        }
        for (std::thread &t : workers) t.join();
        return exponents;
    }();
    return lambda;
}

// The colouring's formulas written the simple way, per pixel: the gradient's stops interpolated
// in linear light at the entry of t (the stops' light worked out once), back to sRGB by std::pow,
// equalise's share by upper_bound in the lattice's sorted samples, exp by std::exp, the relief's
// normal by its formula. No tables: what a first painter would be (cycles are left out: Markus has
// none).
class plain_painter {
  public:
    plain_painter(const lyap_view &view, const exponent_distribution &distribution)
        : c_(view.colours), contrast_(view.contrast), distribution_(distribution) {
        const double across = std::cos(c_.relief.altitude * pi / 180.0);
        light_[0] = std::sin(c_.relief.azimuth * pi / 180.0) * across;
        light_[1] = -std::cos(c_.relief.azimuth * pi / 180.0) * across;
        light_[2] = std::sin(c_.relief.altitude * pi / 180.0);
    }

    void paint_row(const double *above, const double *row, const double *below, int w,
                   unsigned char *rgb) const {
        for (int x = 0; x < w; ++x) {
            unsigned char *out = rgb + 3 * static_cast<std::size_t>(x);
            const double lambda = row[x];
            if (std::isnan(lambda)) {
                out[0] = c_.nan_colour.red;
                out[1] = c_.nan_colour.green;
                out[2] = c_.nan_colour.blue;
                continue;
            }
            const bool chaos = lambda > 0.0;
            const double m = std::fabs(lambda);
            const std::vector<double> &samples = chaos ? distribution_.chaos : distribution_.order;
            double t = 0.0;
            if (c_.mapping == colour_mapping::equalise && !samples.empty()) {
                t = static_cast<double>(std::upper_bound(samples.begin(), samples.end(), m) -
                                        samples.begin()) /
                    static_cast<double>(samples.size());
            } else if (c_.mapping == colour_mapping::exp) {
                t = 1.0 - std::exp(-(m * contrast_) / 128.0);
            } else {
                t = std::min(1.0, (m * contrast_) / 256.0);
            }
            const double p = std::floor(t * 4095.0 + 0.5) / 4095.0;
            double light[3];
            stop_light(chaos ? chaos_ : order_, p, light);
            double factor = 1.0;
            if (c_.relief.strength > 0.0) {
                const auto at = [&](const double *r, int i) {
                    const double v = r != nullptr ? r[std::clamp(i, 0, w - 1)] : lambda;
                    return std::isfinite(v) ? v : lambda;
                };
                const double gx = std::isfinite(lambda)
                                      ? (at(row, x + 1) - at(row, x - 1)) * contrast_ / 2.0
                                      : 0.0;
                const double gy =
                    std::isfinite(lambda) ? (at(below, x) - at(above, x)) * contrast_ / 2.0 : 0.0;
                const double shade = (light_[2] - gx * light_[0] - gy * light_[1]) /
                                     std::sqrt(gx * gx + gy * gy + 1.0);
                factor = (1.0 - c_.relief.strength) + c_.relief.strength * std::max(0.0, shade);
            }
            for (int channel = 0; channel < 3; ++channel) {
                out[channel] = encode(light[channel] * factor);
            }
        }
    }

  private:
    static constexpr double pi = 3.14159265358979323846;

    static double decode(int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }

    static unsigned char encode(double l) {
        const double s = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
        return static_cast<unsigned char>(std::clamp(std::lround(s * 255.0), 0L, 255L));
    }

    // Each stop's position and its colour in linear light.
    struct stop {
        double position;
        double light[3];
    };

    static std::vector<stop> stops_of(const std::vector<colour_stop> &stops) {
        std::vector<stop> out;
        for (const colour_stop &s : stops) {
            out.push_back({s.position,
                           {decode(s.colour.red), decode(s.colour.green), decode(s.colour.blue)}});
        }
        return out;
    }

    static void stop_light(const std::vector<stop> &stops, double p, double *light) {
        std::size_t i = 0;
        while (i + 1 < stops.size() && stops[i + 1].position <= p) ++i;
        const stop &from = stops[i];
        const stop &to = stops[std::min(i + 1, stops.size() - 1)];
        const double w = p < stops[0].position || i + 1 == stops.size()
                             ? 0.0
                             : (p - from.position) / (to.position - from.position);
        for (int channel = 0; channel < 3; ++channel) {
            light[channel] = from.light[channel] + (to.light[channel] - from.light[channel]) * w;
        }
    }

    const colouring c_;
    const std::vector<stop> order_ = stops_of(c_.order);
    const std::vector<stop> chaos_ = stops_of(c_.chaos);
    const double contrast_;
    const exponent_distribution &distribution_;
    double light_[3];
};

template <typename Painter>
void paint_rows(const Painter &painter, const std::vector<double> &lambda, unsigned char *rgb,
                int first, int stride) {
    for (int r = first; r < height; r += stride) {
        const double *row = lambda.data() + static_cast<std::size_t>(r) * width;
        painter.paint_row(r > 0 ? row - width : nullptr, row,
                          r + 1 < height ? row + width : nullptr, width,
                          rgb + static_cast<std::size_t>(r) * width * 3);
    }
}

// range(0): the mapping, or 3 for the default colouring (the palette's slots); range(1): relief
// strength in tenths; range(2): threads, 0 for all of the machine's.
void recolour(benchmark::State &state) {
    lyap_view view = zircon_zity();
    if (state.range(0) < 3) {
        apply_colour_preset(*find_colour_preset("Markus"), view);
        view.colours.mapping = static_cast<colour_mapping>(state.range(0));
        view.colours.relief.strength = static_cast<double>(state.range(1)) / 10.0;
    }
    const std::vector<double> &lambda = field();
    const exponent_distribution distribution = sample_distribution(view);
    const colour_painter painter(view, distribution);
    const int threads = state.range(2) == 0 ? machine_threads() : static_cast<int>(state.range(2));
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (auto _ : state) {
        if (threads == 1) {
            paint_rows(painter, lambda, rgb.data(), 0, 1);
        } else {
            std::vector<std::thread> workers;
            for (int i = 0; i < threads; ++i) {
                workers.emplace_back(paint_rows<colour_painter>, std::cref(painter),
                                     std::cref(lambda), rgb.data(), i, threads);
            }
            for (std::thread &t : workers) t.join();
        }
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(width) * height,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void recolour_cases(benchmark::internal::Benchmark *b) {
    for (const int threads : {1, 0}) {
        b->Args({3, 0, threads});
        for (const int mapping : {0, 1, 2}) {
            for (const int relief : {0, 5}) {
                b->Args({mapping, relief, threads});
            }
        }
    }
    b->ArgNames({"mapping", "relief", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The baseline: the plain formulas on one thread, per mapping, with and without relief.
void plain_recolour(benchmark::State &state) {
    lyap_view view = zircon_zity();
    apply_colour_preset(*find_colour_preset("Markus"), view);
    view.colours.mapping = static_cast<colour_mapping>(state.range(0));
    view.colours.relief.strength = static_cast<double>(state.range(1)) / 10.0;
    const std::vector<double> &lambda = field();
    const exponent_distribution distribution = sample_distribution(view);
    const plain_painter painter(view, distribution);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (auto _ : state) {
        paint_rows(painter, lambda, rgb.data(), 0, 1);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(width) * height,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void plain_cases(benchmark::internal::Benchmark *b) {
    for (const int mapping : {0, 1, 2}) {
        for (const int relief : {0, 5}) {
            b->Args({mapping, relief});
        }
    }
    b->ArgNames({"mapping", "relief"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The 256 x 256 lattice of the view that equalise maps by, on one thread.
void lattice(benchmark::State &state) {
    const lyap_view view = zircon_zity();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sample_distribution(view).order.data());
    }
}

}  // namespace

BENCHMARK(recolour)->Apply(recolour_cases);
BENCHMARK(plain_recolour)->Apply(plain_cases);
BENCHMARK(lattice)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
