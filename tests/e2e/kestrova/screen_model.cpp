// The expected view: the shared model of the view, rendered by kestrova-render.
#include "tests/e2e/kestrova/screen_model.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "platform/interface/view.h"
#include "platform/kernel/os.h"
#include "tests/model/screen_colours.h"
#include "tests/support/child_process.h"

namespace kestrova_e2e {
namespace {

// Enough digits that the number reads back as the same double.
std::string exact(double value) {
    // The longest result, such as -1.7976931348623157e+308, has 24 characters, so 40 leaves room
    // for the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A binary PGM (P5) with 8-bit samples of the given size: its samples, or nothing.
std::optional<std::string> pgm_samples(const std::string &bytes, int width, int height) {
    // The header is compared byte for byte, so a PGM with a comment or other spacing in its header
    // is refused even if it is otherwise valid.
    const std::string header =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // For 384 x 384 the header takes 15 bytes and the samples 147456, so exactly 147471 bytes are
    // accepted. Truncated output and trailing bytes both fail, which lets the caller index every
    // pixel without further checks.
    if (bytes.compare(0, header.size(), header) != 0 || bytes.size() != header.size() + count)
        return std::nullopt;
    return bytes.substr(header.size());
}

}  // namespace

int worker_count(const std::vector<int> &cpus) {
    // The program counts the processors of its own thread; so does this one, on a thread that
    // may run where the program may.
    int count = 0;
    // Affinity belongs to a thread, so narrowing it on a short-lived one leaves the test's own
    // thread free to run where it did before.
    std::thread counter([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cpus) CPU_SET(cpu, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        system_info info{};
        get_system_info(&info);
        count = info.cpu_count;
    });
    // The thread writes count through a reference to this frame, so it must have ended before
    // count is read or the function returns.
    counter.join();
    // A reported 0 becomes 1 and 96 becomes 64.
    return std::clamp(count, 1, 64);
}

screen_model::screen_model(std::string render_binary, std::vector<int> cpus, int threads)
    : render_binary_(std::move(render_binary)), cpus_(std::move(cpus)), threads_(threads) {}

void screen_model::zoom_to_band(int left, int top, int right, int bottom) {
    // Only this call moves the baseline; zooming through model directly would leave status_rows at
    // the top edge, and a comparison would skip the wrong rows.
    status_baseline_ = 50;
    model.zoom(BRect(left, top, right, bottom));
}

row_band screen_model::status_rows() const {
    // The view's font: a view's default, as the fractal view never sets its own.
    const BView probe(BRect(0, 0, 0, 0), "probe", 0, 0);
    font_height height;
    probe.GetFontHeight(&height);
    // Both extents are rounded outwards, so partly covered rows are included. With an ascent of
    // 11.2 and a descent of 2.6, baseline 50 gives rows 38 to 53; baseline 0 gives 0 to 3, the
    // rows above the image being cut off.
    return {std::max(0, status_baseline_ - static_cast<int>(std::ceil(height.ascent))),
            status_baseline_ + static_cast<int>(std::ceil(height.descent))};
}

std::vector<std::string> screen_model::render_arguments() const {
    // Each option is followed by its value, ranges being written as min:max. Real numbers go
    // through exact so that kestrova-render starts from the same doubles as the model.
    const render_options o = model.expected();
    return {"--a",          exact(o.view.a_min) + ":" + exact(o.view.a_max),
            "--b",          exact(o.view.b_min) + ":" + exact(o.view.b_max),
            "--iterations", std::to_string(o.view.iterations),
            "--sequence",   o.view.sequence,
            "--warm-up",    std::to_string(o.view.warm_up),
            "--morph",      exact(o.view.morph),
            "--first-x",    exact(o.view.first_x),
            "--contrast",   exact(o.view.contrast),
            "--threads",    std::to_string(threads_)};
}

rgb_image screen_model::expected(std::string *error) const {
    return expected_for(render_arguments(), error);
}

rgb_image screen_model::expected_for(const std::vector<std::string> &options,
                                     std::string *error) const {
    // Asks for raw slot numbers instead of colours, then colours them here with the model's
    // current palette. The options therefore choose the shape of the picture, but never its
    // colours.
    kestrova_test::launch_options render;
    render.args = {render_binary_};
    for (const std::string &arg : options) render.args.push_back(arg);
    for (const char *arg : {"--slots", "--format", "pgm", "-"}) render.args.push_back(arg);
    render.cpus = cpus_;
    const kestrova_test::run_result result = kestrova_test::run(render);
    const auto slots = pgm_samples(result.out, image_size, image_size);
    // A run that succeeds but prints something other than a picture of the right size counts as a
    // failure too. *error is written only here, so it must point to a string and keeps its old
    // content on success.
    if (!result.ok || !slots) {
        *error = "kestrova-render failed: " + result.err;
        return {};
    }
    rgb colours[256];
    for (int k = 0; k < 256; ++k) {
        const std::uint32_t c =
            test_model::shown_colour(model.palette(), static_cast<unsigned char>(k));
        // The colour is packed as 0xRRGGBB and each cast keeps the low eight bits: 0x336699 gives
        // 0x33, 0x66 and 0x99.
        colours[k] = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                      static_cast<std::uint8_t>(c)};
    }
    rgb_image image(image_size, image_size);
    // Samples lie row by row from the top, so pixel (x, y) is at y * 384 + x. The cast matters
    // where char is signed: slot 200 would otherwise become index -56.
    for (int y = 0; y < image_size; ++y)
        for (int x = 0; x < image_size; ++x)
            image.set(x, y, colours[static_cast<unsigned char>((*slots)[y * image_size + x])]);
    return image;
}

// Here kestrova-render applies the palette itself and the colours are taken as they come, without
// the shown_colour mapping that expected_for uses.
rgb_image screen_model::rendered_png(std::string *error) const {
    kestrova_test::launch_options render;
    render.args = {render_binary_};
    for (const std::string &arg : render_arguments()) render.args.push_back(arg);
    for (const std::string &arg : {std::string("--palette"), std::to_string(model.palette()),
                                   std::string("--format"), std::string("png"), std::string("-")})
        render.args.push_back(arg);
    render.cpus = cpus_;
    const kestrova_test::run_result result = kestrova_test::run(render);
    // Output of a failed run is not decoded, so the check below covers a failed run, an unreadable
    // PNG and a wrong size alike.
    std::optional<rgb_image> image = result.ok ? rgb_image::from_png(result.out) : std::nullopt;
    if (!image || image->width() != image_size || image->height() != image_size) {
        *error = "kestrova-render's PNG could not be had: " + result.err;
        return {};
    }
    return *image;
}

}  // namespace kestrova_e2e
