// The controls' test program and the pixel counting its tests share.
#include "tests/platform/controls/controls_fixture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/app/application.h"
#include "platform/interface/screen.h"

// Runs a test's windows inside an application of their own, records what those windows are sent,
// and counts pixels in pictures of them. Tests get the records as copies taken inside with_window,
// so they can compare them while the window goes on working. Both pixel counts go through one
// clipped scan.
recording_window::recording_window(BRect frame, const char *title)
    : BWindow(frame, title, B_TITLED_WINDOW, 0) {}

// The three lists grow together, so one index finds the same message in each. The base class is
// not called: a message that arrives here ends here.
void recording_window::MessageReceived(BMessage *message) {
    received.push_back(message->what);
    texts.push_back(message->text);
    messages.push_back(*message);
}

// The application is made before build runs because windows need one to exist.
void controls_test::start(std::function<void()> build) {
    hands.start([build = std::move(build)] {
        BApplication app("application/x-vnd.Kestrova-controls-test");
        build();
        app.Run();
        return 0;
    });
}

std::vector<std::uint32_t> controls_test::received(const std::string &title) {
    std::vector<std::uint32_t> codes;
    hands.with_window(title,
                      [&](BWindow &w) { codes = dynamic_cast<recording_window &>(w).received; });
    return codes;
}

std::vector<std::string> controls_test::received_texts(const std::string &title) {
    std::vector<std::string> texts;
    hands.with_window(title,
                      [&](BWindow &w) { texts = dynamic_cast<recording_window &>(w).texts; });
    return texts;
}

std::vector<BMessage> controls_test::received_messages(const std::string &title) {
    std::vector<BMessage> messages;
    hands.with_window(title,
                      [&](BWindow &w) { messages = dynamic_cast<recording_window &>(w).messages; });
    return messages;
}

BRect controls_test::screen() { return BScreen().Frame(); }

// Alpha is dropped: {10, 171, 255, 255} gives 0x0aabff.
std::uint32_t word(rgb_color c) {
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

namespace {

template <typename Match>
int count_in(const platform::testing::picture &p, BRect r, Match match) {
    // Both ends count, so 10 to 21 is 12 columns. A rectangle wholly outside leaves right below
    // left, or bottom below top, and counts nothing.
    const int left = std::max(0, static_cast<int>(r.left));
    const int top = std::max(0, static_cast<int>(r.top));
    const int right = std::min(p.width - 1, static_cast<int>(r.right));
    const int bottom = std::min(p.height - 1, static_cast<int>(r.bottom));
    int n = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) n += match(p.at(x, y)) ? 1 : 0;
    }
    return n;
}

}  // namespace

int count_pixels(const platform::testing::picture &p, BRect r, rgb_color c) {
    const std::uint32_t w = word(c);
    return count_in(p, r, [w](std::uint32_t px) { return px == w; });
}

int count_dark(const platform::testing::picture &p, BRect r) {
    // One bright channel rules a pixel out, so pure blue is not dark.
    return count_in(p, r, [](std::uint32_t px) {
        return ((px >> 16) & 0xff) < 100 && ((px >> 8) & 0xff) < 100 && (px & 0xff) < 100;
    });
}
