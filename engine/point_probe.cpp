// The probe of one pixel: its exponent by the record's own pixel_exponent, and its orbit and
// running exponent by the same steps and the same arithmetic as the pass's plain loop.
#include "engine/point_probe.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/correct_log.h"
#include "engine/jfractal.h"
#include "engine/lyap_arithmetic.h"
#include "engine/lyap_pass.h"
#include "engine/render_job.h"
#include "engine/sequence_codes.h"

namespace {

// The rate of a step whose letter is `letter`.
double step_rate(char letter, double a, double b, double c) {
    return letter == 'A' ? a : (letter == 'C' ? c : b);
}

// The smallest period of the measured orbit x_1 .. x_N (orbit[0] .. orbit[N - 1]), as
// point_probe::period describes it.
std::optional<std::int32_t> period_of(const std::vector<double> &orbit, int length) {
    const std::size_t n = orbit.size();
    for (std::int32_t q = 1; q <= point_probe::max_period_passes; ++q) {
        const std::size_t span = static_cast<std::size_t>(q) * static_cast<std::size_t>(length);
        if (2 * span > n) break;
        bool repeats = true;
        for (std::size_t k = n - span; k < n && repeats; ++k) {
            // Not a number or infinite, an orbit that ran away, never repeats.
            repeats = std::fabs(orbit[k] - orbit[k - span]) <= point_probe::period_tolerance;
        }
        if (repeats) return q;
    }
    return std::nullopt;
}

// The probe at rates a and b of a record that lyap_pass::begin has set up, s what it returned:
// the one record a probe builds.
point_probe probe_record(JFRACTAL &f, const lyap_pass::steps &s, double a, double b) {
    const sequence_codes &codes = f.sequence;

    point_probe probe;
    probe.a = a;
    probe.b = b;
    // The pixel's exponent and slot exactly as a row of the pass sets them up.
    f.row_b = b;
    f.row_log_b = correct_log(b) * s.b_steps;
    f.pixel_a = a;
    probe.lambda = f.pixel_exponent();
    probe.slot = f.exponent_slot(probe.lambda);

    const int n_total = std::max(f.iterations, 0);
    if (n_total == 0) return probe;

    // The orbit, step for step as lyap_arithmetic::pixel_product takes it, with c clamped as the
    // pass clamps it.
    const double h = f.half_morph;
    const double c = f.c;
    const double log_b = correct_log(b);
    const double log_c = correct_log(c);
    double x = f.start_x;
    int k = 0;
    auto next = [&] { k = k + 1 == codes.period ? 0 : k + 1; };
    for (int n = 0; n < f.warm_up; ++n) {
        x = (x * step_rate(sequence_letter(codes, k), a, b, c)) * (1.0 - x);
        next();
    }
    const int samples = std::min(n_total, point_probe::max_running_points);
    probe.running_steps.reserve(static_cast<std::size_t>(samples));
    probe.running.reserve(static_cast<std::size_t>(samples));
    std::vector<double> orbit(static_cast<std::size_t>(n_total));
    lyap_arithmetic::scaled_product product;
    std::int64_t b_steps = 0;
    std::int64_t c_steps = 0;
    int sample = 1;
    // The sample steps spread evenly over 1 .. N, the last one N itself.
    auto sample_step = [&](int i) {
        return static_cast<int>((static_cast<std::int64_t>(i) * n_total + samples - 1) / samples);
    };
    for (int n = 0; n < n_total; ++n) {
        const char letter = sequence_letter(codes, k);
        x = (x * step_rate(letter, a, b, c)) * (1.0 - x);
        // An A-step's factor carries its rate; a B-step's and a C-step's come back as ln(b) n_B
        // and ln(c) n_C.
        if (letter == 'A') {
            product.p = product.p * ((h - x) * a);
        } else {
            product.p = product.p * (h - x);
            ++(letter == 'C' ? c_steps : b_steps);
        }
        lyap_arithmetic::rescale(product);
        next();
        orbit[static_cast<std::size_t>(n)] = x;
        const int steps_so_far = n + 1;
        if (sample <= samples && steps_so_far == sample_step(sample)) {
            // As pixel_exponent takes the whole one: ((ln |P| + k ln 2) + ln(b) n_B), then
            // + ln(c) n_C where there were C-steps, over k.
            double sum = (lyap_arithmetic::product_log(product.p, product.e, f.floor_value) +
                          steps_so_far * std::numbers::ln2) +
                         log_b * static_cast<double>(b_steps);
            if (c_steps != 0) sum = sum + log_c * static_cast<double>(c_steps);
            probe.running_steps.push_back(steps_so_far);
            probe.running.push_back(sum / steps_so_far);
            ++sample;
        }
    }
    probe.period = period_of(orbit, codes.length);
    orbit.resize(std::min(orbit.size(), static_cast<std::size_t>(point_probe::max_orbit_points)));
    probe.orbit = std::move(orbit);
    return probe;
}

}  // namespace

point_probe probe_pixel(const lyap_view &view, int width, int height, int workers, int column,
                        int row) {
    JFRACTAL f;
    f.load_view(view);
    f.setsize(nullptr, width, height, 0);
    const lyap_pass::steps s = lyap_pass::begin(f, 0);
    const view_rates rates = rates_of(f, s);
    return probe_record(f, s, rates.column_a(column), rates.row_b(row, workers));
}

point_probe probe_rates(const lyap_view &view, double a, double b) {
    JFRACTAL f;
    f.load_view(view);
    f.setsize(nullptr, 1, 1, 0);
    return probe_record(f, lyap_pass::begin(f, 0), a, b);
}
