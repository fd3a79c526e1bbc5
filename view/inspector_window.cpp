// The Inspector: a pixel's probe computed on the window's own thread, its lines and two plots.
#include "view/inspector_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/app/message.h"
#include "platform/interface/view.h"

namespace {

// What inspect posts the window: a request waits.
constexpr std::uint32_t msg_probe = 0x4b496e73;  // 'KIns'

// The window's layout, top to bottom: the lines, the orbit's plot, the running exponent's.
constexpr float window_width = 380;
constexpr float margin = 10;
constexpr float line_height = 15;
// Must equal the number of lines inspection_lines returns, since the plots' positions below are
// derived from it.
constexpr int text_lines = 6;
constexpr float plot_height = 100;
constexpr float title_height = 16;
// With the values above this is 10 + 6 * 15 + 8 + 16 = 124, which puts running_top at 252 and
// window_height at 362.
constexpr float orbit_top = margin + text_lines * line_height + 8 + title_height;
constexpr float running_top = orbit_top + plot_height + 12 + title_height;
constexpr float window_height = running_top + plot_height + margin;

constexpr rgb_color paper{255, 255, 255, 255};
constexpr rgb_color ink{0, 0, 0, 255};
constexpr rgb_color frame_grey{150, 150, 150, 255};
constexpr rgb_color zero_grey{200, 200, 200, 255};
constexpr rgb_color orbit_blue{20, 60, 200, 255};
constexpr rgb_color lambda_red{200, 30, 30, 255};

std::string printed(const char *format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string sign_text(double lambda) {
    // Tested first, because a NaN fails both comparisons below and would be reported as zero.
    if (std::isnan(lambda)) return "not a number (the orbit ran away)";
    if (lambda < 0.0) return "negative (order)";
    if (lambda > 0.0) return "positive (chaos)";
    return "zero";
}

// The smallest and largest finite values, widened where they are one value.
std::pair<double, double> value_range(const std::vector<double> &values) {
    double low = INFINITY;
    double high = -INFINITY;
    for (const double v : values) {
        if (!std::isfinite(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // With no finite value, low is still +infinity and high -infinity, so an empty or wholly
    // non-finite list gets the range 0 to 1.
    if (!(low <= high)) return {0.0, 1.0};
    // Values that are all 2 give 1.5 to 2.5, so row_of has a span to divide by.
    if (low == high) return {low - 0.5, high + 0.5};
    return {low, high};
}

}  // namespace

// The lines, and the two plots below them: the orbit's points, and the running exponent's against
// k with lambda and zero across.
class inspector_plots : public BView {
  public:
    explicit inspector_plots(BRect frame)
        : BView(frame, "inspector plots", B_FOLLOW_NONE, B_WILL_DRAW) {
        SetViewColor(paper);
    }

    // Stores all three together and asks for a redraw; Draw works only from these members. Zero
    // iterations stands for no pixel, and leaves the step count out of the second title.
    void show(std::vector<std::string> lines, point_probe probe, int iterations) {
        lines_ = std::move(lines);
        probe_ = std::move(probe);
        iterations_ = iterations;
        Invalidate();
    }

    void Draw(BRect) override {
        SetHighColor(ink);
        SetFontSize(12);
        float baseline = margin + 11;
        for (const std::string &line : lines_) {
            DrawString(line.c_str(), BPoint(margin, baseline));
            baseline += line_height;
        }
        const int orbit_points = static_cast<int>(probe_.orbit.size());
        draw_title(orbit_top, orbit_points == 0 ? std::string("orbit x\u2096 after the warm-up")
                                                : "orbit x\u2096 after the warm-up, k = 1 to " +
                                                      std::to_string(orbit_points));
        draw_orbit(plot_frame(orbit_top));
        draw_title(running_top, iterations_ == 0
                                    ? std::string("running exponent \u03bb\u2096")
                                    : "running exponent \u03bb\u2096, k = 1 to " +
                                          std::to_string(iterations_) + ", and \u03bb");
        draw_running(plot_frame(running_top));
    }

  private:
    static BRect plot_frame(float top) {
        // A rectangle includes both its edges, so the -1 makes the plot exactly plot_height rows
        // high.
        return BRect(margin, top, window_width - margin, top + plot_height - 1);
    }

    void draw_title(float plot_top, const std::string &text) {
        SetHighColor(ink);
        SetFontSize(11);
        DrawString(text.c_str(), BPoint(margin, plot_top - 4));
    }

    // The range's ends at the plot's left edge, above and below the band the values take.
    void draw_ends(BRect box, std::pair<double, double> range) {
        SetHighColor(frame_grey);
        SetFontSize(10);
        DrawString(printed("%.6g", range.second).c_str(), BPoint(box.left + 3, box.top + 10));
        DrawString(printed("%.6g", range.first).c_str(), BPoint(box.left + 3, box.bottom - 2));
    }

    // The row of a value: the range's ends a label's height inside the box, values beyond them
    // at its edges.
    static float row_of(BRect box, std::pair<double, double> range, double v) {
        constexpr float inset = 13;
        // The box spans 99 rows, of which 73 lie between the insets. A value at the low end lands
        // 13 above the bottom, and one far below it is clamped to 7.3 lower still, inside the
        // frame. An infinity clamps too but a NaN does not, so callers pass finite values only.
        const double t = std::clamp((v - range.first) / (range.second - range.first), -0.1, 1.1);
        return static_cast<float>(box.bottom - inset - t * (box.bottom - box.top - 2 * inset));
    }

    void draw_orbit(BRect box) {
        SetHighColor(frame_grey);
        StrokeRect(box);
        const std::vector<double> &orbit = probe_.orbit;
        if (orbit.empty()) return;
        const std::pair<double, double> range = value_range(orbit);
        draw_ends(box, range);
        SetHighColor(orbit_blue);
        // The 356 columns between first and last point are shared among the gaps: 90 points stand
        // 4 apart. A single point has no gap to divide by and stays at the left.
        const double across =
            orbit.size() > 1 ? (box.right - box.left - 4) / (orbit.size() - 1.0) : 0;
        for (std::size_t k = 0; k < orbit.size(); ++k) {
            // A skipped point still uses up its k, so the points after it keep their columns and a
            // gap shows.
            if (!std::isfinite(orbit[k])) continue;
            const float x = static_cast<float>(box.left + 2 + k * across);
            const float y = row_of(box, range, orbit[k]);
            FillRect(BRect(x, y, x + 1, y + 1));
        }
    }

    void draw_running(BRect box) {
        SetHighColor(frame_grey);
        StrokeRect(box);
        const std::vector<double> &running = probe_.running;
        if (running.empty()) return;
        // The range of the last seven eighths of the steps, where it converges; the first steps,
        // far out, run along the edges.
        std::vector<double> shown{probe_.lambda};
        for (std::size_t i = 0; i < running.size(); ++i) {
            // Of 800 iterations, steps 100 and later count towards the range. Lambda is in the
            // list from the start, so its line falls within the range even if no step qualifies.
            if (probe_.running_steps[i] * 8 >= iterations_) shown.push_back(running[i]);
        }
        const std::pair<double, double> range = value_range(shown);
        draw_ends(box, range);
        // Places a point by its step number, not its index, as running_steps says which step each
        // value belongs to. Step 1 falls at left + 2 and the last at right - 2, leaving room for
        // the two-pixel mark inside the frame.
        auto column = [&](int k) {
            const double t = iterations_ > 1 ? (k - 1.0) / (iterations_ - 1.0) : 0.0;
            return static_cast<float>(box.left + 2 + t * (box.right - box.left - 4));
        };
        // Drawn only when zero lies strictly inside the range; otherwise row_of would clamp it and
        // show a zero line at a false height.
        if (range.first < 0.0 && range.second > 0.0) {
            SetHighColor(zero_grey);
            const float y = row_of(box, range, 0.0);
            StrokeLine(BPoint(box.left + 1, y), BPoint(box.right - 1, y));
        }
        // Points, not a line: within a cycle lambda_k swings from step to step, and the swings
        // narrow onto lambda, drawn over them.
        SetHighColor(orbit_blue);
        for (std::size_t i = 0; i < running.size(); ++i) {
            if (!std::isfinite(running[i])) continue;
            const float x = column(probe_.running_steps[i]);
            const float y = row_of(box, range, running[i]);
            FillRect(BRect(x, y, x + 1, y + 1));
        }
        if (std::isfinite(probe_.lambda)) {
            SetHighColor(lambda_red);
            const float y = row_of(box, range, probe_.lambda);
            StrokeLine(BPoint(box.left + 1, y), BPoint(box.right - 1, y));
        }
    }

    std::vector<std::string> lines_;
    point_probe probe_;
    int iterations_ = 0;
};

// Builds the text for one probed pixel, one entry per printed row. The period is counted in passes
// of the sequence: period 2 with a sequence of 5 reads as 2 passes, 10 steps.
std::vector<std::string> inspection_lines(const inspection &where, const point_probe &probe) {
    const std::string pixel =
        "pixel (" + std::to_string(where.column) + ", " + std::to_string(where.row) + ")";
    std::string period;
    if (probe.period) {
        const int length = static_cast<int>(where.view.sequence.size());
        period = "period " + std::to_string(*probe.period);
        // For a sequence of one, passes and steps are the same number, so the bare period is
        // enough.
        if (length > 1) {
            period += *probe.period == 1 ? " pass" : " passes";
            period += " of the sequence (" + std::to_string(*probe.period * length) + " steps)";
        }
    } else if (probe.lambda <= 0.0 && where.view.iterations > 0) {
        // Only a lambda of zero or below is described as not settled; a positive or NaN lambda
        // fails the test and gets the plain wording.
        period = "no period: not settled in " + std::to_string(where.view.iterations) + " steps";
    } else {
        period = "no period";
    }
    // Seventeen significant digits are enough to recover the exact double from the printed text.
    return {
        where.held ? pixel + ", held: I lets it go" : pixel + ", following the pointer",
        printed("a = %.17g", probe.a),
        printed("b = %.17g", probe.b),
        printed("\u03bb = %.17g", probe.lambda),
        "slot " + std::to_string(probe.slot) + ", " + sign_text(probe.lambda),
        period,
    };
}

inspector_window::inspector_window()
    : BWindow(BRect(100, 500, 100 + window_width, 500 + window_height), title, B_TITLED_WINDOW, 0,
              B_CURRENT_WORKSPACE) {
    const BRect frame = Bounds();
    // Equal minimum and maximum fix the window's size, which the constant layout relies on.
    SetSizeLimits(frame.Width(), frame.Width(), frame.Height(), frame.Height());
    plots_ = new inspector_plots(frame);
    AddChild(plots_);
    inspect(std::nullopt);
}

// Hands a request to the window's thread without computing anything here. A newer request replaces
// one still waiting, so a fast pointer causes no backlog, and at most one message is outstanding.
// The same request twice in a row is dropped, which makes repeated calls cheap.
void inspector_window::inspect(const std::optional<inspection> &pixel) {
    bool post = false;
    {
        const std::lock_guard lock(mutex_);
        if (requested_ && *requested_ == pixel) return;
        requested_ = pixel;
        waiting_ = pixel;
        post = !posted_;
        posted_ = true;
    }
    // Posted after the mutex is released, so it is not held while the message queue does its own
    // locking.
    if (post) PostMessage(msg_probe);
}

void inspector_window::probe_waiting() {
    std::optional<inspection> pixel;
    {
        const std::lock_guard lock(mutex_);
        // Cleared under the same lock that takes the request: one arriving during the probe below
        // finds it false and posts a new message, so it is not lost.
        posted_ = false;
        // Two levels of optional: an empty waiting_ means no request, while one holding an empty
        // pixel is a request to show the hint.
        if (!waiting_) return;
        pixel = *waiting_;
        waiting_.reset();
    }
    point_probe probe;
    int iterations = 0;
    if (pixel) {
        // Runs outside the lock, so a caller of inspect does not wait for the probe.
        probe = probe_pixel(pixel->view, pixel->width, pixel->height, pixel->workers, pixel->column,
                            pixel->row);
        lines_ = inspection_lines(*pixel, probe);
        iterations = pixel->view.iterations;
    } else {
        lines_ = {"Point at the image; I holds a point."};
    }
    plots_->show(lines_, std::move(probe), iterations);
}

bool inspector_window::QuitRequested() {
    Hide();
    // Refusing to quit keeps the window object alive, hidden, so the view's pointer to it stays
    // usable.
    return false;
}

void inspector_window::MessageReceived(BMessage *message) {
    if (message->what == msg_probe) {
        probe_waiting();
        return;
    }
    BWindow::MessageReceived(message);
}
