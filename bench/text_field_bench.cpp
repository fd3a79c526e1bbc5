// A click in a text field of N characters, through the test driver on the headless display: from
// the press to the caret placed and the field drawn again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/app/application.h"
#include "platform/controls/text_control.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"

namespace {

// The window is opened under this title and the driver finds it by the same string.
constexpr const char *title = "Field";

struct program {
    platform::testing::driver hands;
    BTextControl *field = nullptr;

    program() {
        // field is assigned before Show, so once wait_for_window has found the window the pointer
        // is set.
        hands.start([this] {
            auto app = std::make_unique<BApplication>("application/x-vnd.kestrova-bench");
            auto *window =
                new BWindow(BRect(100, 100, 399, 139), title, B_TITLED_WINDOW, B_NOT_RESIZABLE);
            field = new BTextControl(BRect(10, 10, 289, 30), "field", "Text", "", nullptr);
            window->AddChild(field);
            window->Show();
            app->Run();
            return 0;
        });
        if (!hands.wait_for_window(title) || !hands.wait_idle(title)) {
            std::fputs("error: the field's window did not open\n", stderr);
            std::exit(1);
        }
    }
};

void click(benchmark::State &state) {
    // Static, so one window serves every length and its opening stays outside the timed loop.
    static program p;
    const auto length = static_cast<std::size_t>(state.range(0));
    p.field->SetText(std::string(length, 'w').c_str());
    // Lets the drawing of the new text finish before timing, or the first click would pay for it.
    p.hands.wait_idle(title);
    const BRect r = p.field->TextRect();
    const BPoint middle =
        p.field->ConvertToWindow(BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    for (auto _ : state) {
        p.hands.click(title, middle);
        // Inside the timing on purpose: without the wait, an iteration could end before the field
        // is drawn again.
        p.hands.wait_idle(title);
    }
    state.SetComplexityN(state.range(0));
}

// Runs lengths 100, 1000, 10000 and 100000, then fits the times to a line in the N given to
// SetComplexityN.
BENCHMARK(click)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
