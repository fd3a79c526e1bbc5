// The end of a computation shown at once: the last worker wakes the window, which does not wait
// for its next pulse to notice the end and draw the finished image.
#include "platform/controls/check_box.h"
#include "platform/interface/window.h"
#include "tests/view/view_fixture.h"

namespace {

// Pulses an hour apart: within the test's bounds no pulse of the window's own comes.
constexpr bigtime_t hour = 3600LL * 1000 * 1000;

class finish_test : public view_test, public ::testing::WithParamInterface<bool> {};

TEST_P(finish_test, a_finished_image_shows_without_waiting_for_a_pulse) {
    const bool buffered = GetParam();
    with_panel([&](TShowBit &v) { v.buffered_box->SetValue(buffered ? B_CONTROL_ON : 0); });
    hands.with_window(view_title, [](BWindow &w) { w.SetPulseRate(hour); });
    ASSERT_TRUE(hands.wait_idle(view_title));

    with_view([](TShowBit &v) { v.set_iter(64); });
    EXPECT_TRUE(wait_computed()) << "the end of the computation waited for a pulse";
    render_options options;
    options.view.iterations = 64;
    expect_image(options);
    EXPECT_TRUE(hands.wait_until([&] { return screen_shows_image(); }))
        << "the finished image is not on screen";
}

INSTANTIATE_TEST_SUITE_P(modes, finish_test, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "buffered" : "unbuffered";
                         });

}  // namespace
