// The expected view: the master record moved by the engine's zoom, rendered by kestrova-render.
#include "tests/e2e/kestrova/view_model.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "engine/colour_ramp.h"
#include "platform/interface/screen.h"
#include "platform/interface/view.h"
#include "platform/kernel/os.h"
#include "tests/e2e/x_harness/child_process.h"

namespace kestrova_e2e {
namespace {

// Enough digits that the number reads back as the same double.
std::string exact(double value) {
    // The buffer has ample room: sign, 17 digits, point and exponent come to 24 characters at
    // most.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A binary PGM (P5) with 8-bit samples of the given size: its samples, or nothing.
std::optional<std::string> pgm_samples(const std::string &bytes, int width, int height) {
    // Builds the one header form that is accepted, which ties the samples to the requested width
    // and height before they are indexed.
    const std::string header =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Comparing the total length too means that a returned string holds exactly width * height
    // samples, as the loops in expected() rely on.
    if (bytes.compare(0, header.size(), header) != 0 || bytes.size() != header.size() + count)
        return std::nullopt;
    return bytes.substr(header.size());
}

}  // namespace

// The screen shows colour map entries, not the ramp's exact colours, so the ramp colour goes to an
// index and back. Two slots whose colours map to the same index therefore come out equal.
rgb screen_colour(int palette, int slot) {
    const BScreen screen;
    const rgb_colour c = ramp_colour(palette, slot);
    const rgb_color shown = screen.ColorForIndex(screen.IndexForColor(c.red, c.green, c.blue));
    return {shown.red, shown.green, shown.blue};
}

int worker_count(const std::vector<int> &cpus) {
    // The program counts the processors of its own thread; so does this one, on a thread that
    // may run where the program may.
    int count = 0;
    // Affinity is set per thread, so doing this on a temporary thread leaves the test's own thread
    // free to run where it did.
    std::thread counter([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cpus) CPU_SET(cpu, &set);
        // Set before get_system_info so that the count is taken under the restriction.
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        system_info info{};
        get_system_info(&info);
        count = info.cpu_count;
    });
    counter.join();
    // A count below 1 becomes 1 and one above 64 becomes 64.
    return std::clamp(count, 1, 64);
}

// The scratch image has one byte per pixel, 147456 in all, and is allocated before the body runs
// because compute() hands it to the record. The closing compute() readies the record for a first
// zoom.
view_model::view_model(std::string render_binary, std::vector<int> cpus, int threads)
    : render_binary_(std::move(render_binary)),
      cpus_(std::move(cpus)),
      threads_(threads),
      scratch_(static_cast<std::size_t>(image_size) * image_size) {
    master_.fractal_type = 1;
    master_.reset();
    compute();
}

void view_model::compute() {
    unsigned char identity[256];
    // Maps each slot to itself, so the pass runs with no palette involved.
    for (int k = 0; k < 256; ++k) identity[k] = static_cast<unsigned char>(k);
    // The record is pointed at the scratch image before the pass. Those pixels are not read back;
    // expected() takes its picture from kestrova-render.
    master_.setsize(scratch_.data(), image_size, image_size, image_size);
    master_.lyap(identity, 1, 0);
}

// Both corners are set in image pixels before compute() runs, so the pass sees the complete
// selection. The baseline moves here and is not put back by zoom_out().
void view_model::zoom_to_band(int left, int top, int right, int bottom) {
    status_baseline_ = 50;
    master_.zoom_setstart(left, top);
    master_.zoom_setend(right, bottom);
    compute();
}

// The factor 2.0 doubles the region; the pass afterwards brings the record up to date, so zooms
// can follow one another.
void view_model::zoom_out() {
    master_.zoom_out(0, 0, 2.0);
    compute();
}

void view_model::set_iterations(int n) {
    master_.iterations = n;
    compute();
}

// No pass is needed: the palette is no part of the record or of the render options, and is applied
// when expected() colours the slots.
void view_model::set_palette(int palette) { palette_ = palette; }

// Turns a slider position into the record's value, then recomputes. The divisors are doubles, so
// odd positions keep their fractions; p is not clamped and must already be in range.
void view_model::set_slider(slider which, int p) {
    // The half range of the sliders' 0..200 is 100.
    switch (which) {
        case slider::morph:
            // Position 100 gives 1.0 and 200 gives 2.0.
            master_.morph = p / 100.0;
            break;
        case slider::first_x:
            // Divided by the full range, unlike the other two: position 100 gives 0.5 and 200
            // gives 1.0.
            master_.first_x = p / 200.0;
            break;
        // Contrast grows with the fourth power of the position: 50 gives 128 * 0.0625 = 8, 100
        // gives 128 and 200 gives 2048.
        case slider::contrast: {
            const double x = p / 100.0;
            const double square = x * x;
            master_.contrast = 128.0 * (square * square);
            break;
        }
    }
    compute();
}

row_band view_model::status_rows() const {
    // The view's font: a view's default, as the fractal view never sets its own.
    const BView probe(BRect(0, 0, 0, 0), "probe", 0, 0);
    font_height height;
    probe.GetFontHeight(&height);
    // Rounding outwards covers partly touched rows, and the top is cut at row 0, since at start
    // the baseline is 0 and the ascent would reach above the image.
    return {std::max(0, status_baseline_ - static_cast<int>(std::ceil(height.ascent))),
            status_baseline_ + static_cast<int>(std::ceil(height.descent))};
}

// Values are read from the record as the last pass left it. The palette is absent because the
// caller asks for slots.
std::vector<std::string> view_model::render_arguments() const {
    return {"--a",          exact(master_.a_min) + ":" + exact(master_.a_max),
            "--b",          exact(master_.b_min) + ":" + exact(master_.b_max),
            "--iterations", std::to_string(master_.iterations),
            "--morph",      exact(master_.morph),
            "--first-x",    exact(master_.first_x),
            "--contrast",   exact(master_.contrast),
            "--threads",    std::to_string(threads_)};
}

// Runs kestrova-render on the same processors the model was given and turns its slots into screen
// colours. On failure *error gets the tool's own message, so the pointer must not be null.
rgb_image view_model::expected(std::string *error) const {
    launch_options render;
    render.args = {render_binary_};
    for (const std::string &arg : render_arguments()) render.args.push_back(arg);
    for (const char *arg : {"--slots", "--format", "pgm", "-"}) render.args.push_back(arg);
    render.cpus = cpus_;
    const tool_result result = run_tool(render);
    const auto slots = pgm_samples(result.out, image_size, image_size);
    if (!result.ok || !slots) {
        *error = "kestrova-render failed: " + result.err;
        return {};
    }
    rgb colours[256];
    // Filling the table first keeps the two colour map lookups to 256 rounds instead of one for
    // each of the 147456 pixels.
    for (int k = 0; k < 256; ++k) colours[k] = screen_colour(palette_, k);
    rgb_image image(image_size, image_size);
    // Walks the samples row by row from the top. Going through unsigned char keeps slots of 128
    // and above from becoming negative indexes.
    for (int y = 0; y < image_size; ++y)
        for (int x = 0; x < image_size; ++x)
            image.set(x, y, colours[static_cast<unsigned char>((*slots)[y * image_size + x])]);
    return image;
}

}  // namespace kestrova_e2e
