// The SDL2 display backend on Xvfb with openbox: exact pixels, xdotool's input, window limits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "platform/display/sdl/sdl_backend.h"
#include "platform/interface/interface_defs.h"
#include "tests/e2e/x_harness/x_display.h"

namespace {

using platform::display::backend;
using platform::display::input_event;
using platform::display::input_sink;
using platform::display::window_id;
using platform::display::window_kind;
using platform::display::window_spec;
using event_type = input_event::type;
using steady = std::chrono::steady_clock;

// Upper limit for the polling loops below. They stop as soon as their condition holds, so a
// generous limit costs time just in a test that is about to fail.
constexpr auto wait_bound = std::chrono::seconds(20);
// What the backend shows where a window is larger than the pixels presented to it, in the same
// 0x00RRGGBB layout as the patterns and screenshots.
constexpr std::uint32_t grey = 0xd8d8d8;

struct recorder final : input_sink {
    std::vector<input_event> events;
    std::map<window_id, bool> focused;  // as the focus events so far tell

    void deliver(const input_event &event) override {
        events.push_back(event);
        if (event.kind == event_type::focus_gained) focused[event.window] = true;
        if (event.kind == event_type::focus_lost) focused[event.window] = false;
    }

    // A window with no focus event yet counts as unfocused.
    bool has_focus(window_id window) const {
        const auto it = focused.find(window);
        return it != focused.end() && it->second;
    }

    // The events so far, for the message of a failed wait.
    std::string history() const {
        static const char *const names[] = {"down",   "up",      "moved",        "key",
                                            "key up", "resized", "window moved", "close",
                                            "gained", "lost",    "drop",         "wheel"};
        std::ostringstream text;
        text << "events:";
        for (const input_event &e : events)
            text << " " << names[static_cast<int>(e.kind)] << "@" << e.window << "(" << e.x << ","
                 << e.y << " b" << e.buttons << " m" << e.modifiers << " k" << e.key << " r"
                 << e.repeat << " " << e.width << "x" << e.height << ")";
        return text.str();
    }
};

// Neighbouring pixels differ in every channel, so a shifted row, swapped channels or a scaled
// copy all show.
std::vector<std::uint32_t> pattern(int width, int height, std::uint32_t seed) {
    // The width is widened before the multiplication, so the product is not computed in int.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // Red steps by 7 a column, green by 5 a row, blue by 1 a column and 3 a row, each wrapping at
    // 256. With seed 1, pixel (0, 0) is 0x010301 and pixel (2, 1) is 0x0f0806. The top byte stays
    // 0, as in a screenshot, so the two compare as whole words.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = ((x * 7 + seed) & 0xff) << 16 |
                                                              ((y * 5 + seed * 3) & 0xff) << 8 |
                                                              ((x + 3 * y + seed) & 0xff);
    return pixels;
}

// A window as xwininfo describes it. It also serves as the size argument of screenshot and
// wait_for_pixels, which read nothing but its width and height.
struct geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool override_redirect = false;
};

// The number after the first occurrence of the label, or -1 without the label. atoi skips the
// blanks before the number and stops at the line's end, so "Width: 160" gives 160; it gives 0 if
// no number follows. The search minds case, which keeps "Width:" apart from "Border width:".
int field(const std::string &text, const std::string &label) {
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// A window spec with the fields that the tests vary.
window_spec spec(const std::string &title, int x, int y, int width, int height,
                 window_kind kind = window_kind::titled, bool resizable = true) {
    // Fields not set here, such as the owner, the size limits and `closable`, keep the defaults of
    // window_spec; tests that need them set them on the result.
    window_spec result;
    result.title = title;
    result.x = x;
    result.y = y;
    result.width = width;
    result.height = height;
    result.kind = kind;
    result.resizable = resizable;
    return result;
}

// One X display serves the whole suite, while each test opens and closes a backend of its own on
// it. A test drives its windows from outside through the X tools, pumps the backend so that events
// reach `events_`, and compares both sides. The window manager and the server act in their own
// time, so results are polled for rather than read once.
class sdl_backend_test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Missing tools skip the tests instead of failing them. The reason is just stored here;
        // SetUp reports it for each test.
        const std::string missing = kestrova_e2e::x_display::missing_tools();
        if (!missing.empty()) {
            skip_reason_ = "the real-window test needs " + missing;
            return;
        }
        std::string work_dir =
            (std::filesystem::temp_directory_path() / "kestrova-sdl-backend-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // buffer. `work_dir_` is set after it succeeds, which keeps TearDownTestSuite from
        // removing a directory that was not made.
        if (!mkdtemp(work_dir.data())) {
            start_error_ = "cannot make a work directory";
            return;
        }
        work_dir_ = work_dir;
        x_ = std::make_unique<kestrova_e2e::x_display>(work_dir_, KESTROVA_OPENBOX_CONFIG);
        // Empty if the display started. Otherwise SetUp fails each test with this text before any
        // backend is opened.
        start_error_ = x_->error();
        // The backend must reach this display only, with SDL's software renderer.
        setenv("DISPLAY", x_->name().c_str(), 1);
        // With a Wayland display out of the environment and the driver named, SDL cannot pick the
        // session of whoever runs the tests. The variables hold for the whole process, so they
        // must be set before the first backend opens.
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
    }

    static void TearDownTestSuite() {
        // The display goes before the directory it was given to work in. The removal takes an
        // error code, so a leftover file does not throw out of the teardown.
        x_.reset();
        if (work_dir_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(work_dir_, ignored);
    }

    void SetUp() override {
        // The skip comes first, since without the tools no display was started and there is
        // nothing to open. Both a skip and a failed assertion here keep the test's body from
        // running.
        if (!skip_reason_.empty()) GTEST_SKIP() << "skipped: " << skip_reason_;
        ASSERT_TRUE(start_error_.empty()) << start_error_;
        std::string error;
        ASSERT_TRUE(display_->open(&error)) << error;
    }

    // GoogleTest calls this after a skipped or failed SetUp too, so `close` has to accept a
    // backend that was not opened.
    void TearDown() override { display_->close(); }

    // A title no earlier test used, so a search cannot find a window of another test.
    static std::string title(const std::string &name) {
        // For example "the_program_moves_and_retitles_its_windows before". The titles go into a
        // search pattern unescaped, so `name` should hold no characters special to regular
        // expressions.
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + " " +
               name;
    }

    // The X window that shows the titled window, once it is mapped.
    std::string x_window(const std::string &window_title) {
        // `--sync` makes xdotool wait for a match and `--onlyvisible` limits it to mapped windows.
        // The anchors demand the whole title. Nothing pumps the backend while this waits, as the
        // call blocks the test's thread.
        const kestrova_test::run_result found = x_->run(
            {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + window_title + "$"});
        EXPECT_TRUE(found.ok) << found.err;
        // xdotool prints one id a line; the first is taken. Without a line break, find gives npos
        // and the whole output is kept.
        return found.out.substr(0, found.out.find('\n'));
    }

    geometry where(const std::string &xid) {
        // A snapshot of the moment: after a move or a resize, callers must ask again until the
        // window manager has acted. If xwininfo fails, the test is marked as failed and the labels
        // it did not print read as -1.
        const kestrova_test::run_result info = x_->run({"xwininfo", "-id", xid});
        EXPECT_TRUE(info.ok) << info.err;
        const std::string &out = info.out;
        return geometry{field(out, "Absolute upper-left X:"), field(out, "Absolute upper-left Y:"),
                        field(out, "Width:"), field(out, "Height:"),
                        out.find("Override Redirect State: yes") != std::string::npos};
    }

    void xdotool(const std::vector<std::string> &args) {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), args.begin(), args.end());
        const kestrova_test::run_result done = x_->run(command);
        // A failed assertion returns from this helper alone; the test is marked as failed but goes
        // on with its next statement.
        ASSERT_TRUE(done.ok) << done.err;
    }

    // The window's pixels as the X server holds them, 0x00RRGGBB.
    std::vector<std::uint32_t> screenshot(const std::string &xid, const geometry &size) {
        // `rgb:-` writes bare bytes to the standard output, three a pixel and no header, so the
        // length is the one sign of the picture's size.
        const kestrova_test::run_result shot =
            x_->run({"import", "-window", xid, "-depth", "8", "rgb:-"});
        if (!shot.ok) return {};
        const std::string &out = shot.out;
        // A window of 160 by 120 must give 57600 bytes. Another length means that the window has
        // another size at the moment, for example because a resize is still under way; callers get
        // an empty result and may try again.
        if (out.size() != static_cast<std::size_t>(size.width) * size.height * 3) return {};
        std::vector<std::uint32_t> pixels(out.size() / 3);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const auto byte = [&](std::size_t k) {
                // A plain char may be signed: without the step through unsigned char, a byte such
                // as 0xd8 would widen to 0xffffffd8 and spill over the channels above it.
                return static_cast<std::uint32_t>(static_cast<unsigned char>(out[3 * i + k]));
            };
            pixels[i] = byte(0) << 16 | byte(1) << 8 | byte(2);
        }
        return pixels;
    }

    // Pumps until the window shows expected (size.width x size.height); on a timeout returns
    // where the last screenshot differed.
    std::string wait_for_pixels(const std::string &xid, const geometry &size,
                                const std::vector<std::uint32_t> &expected) {
        // This text is what the caller sees if no screenshot of the right size came before the
        // deadline. The empty string means success, so tests compare the result with "".
        std::string mismatch = "no screenshot of " + xid;
        const auto deadline = steady::now() + wait_bound;
        while (steady::now() < deadline) {
            // Pumping between screenshots lets the backend handle what the server sends it, such
            // as a resize that must come before the right pixels can.
            display_->pump(events_, 20);
            const std::vector<std::uint32_t> shot = screenshot(xid, size);
            if (shot.size() != expected.size()) continue;
            if (shot == expected) return "";
            // The first difference is enough for the message. Index 500 at width 160 is pixel (20,
            // 3).
            for (std::size_t i = 0; i < shot.size(); ++i) {
                if (shot[i] == expected[i]) continue;
                std::ostringstream text;
                text << std::hex << "pixel (" << std::dec << i % size.width << ", "
                     << i / size.width << std::hex << ") is 0x" << shot[i] << ", not 0x"
                     << expected[i];
                mismatch = text.str();
                break;
            }
        }
        return mismatch;
    }

    // Pumps until an event matches; returns it.
    std::optional<input_event> wait_for(const std::function<bool(const input_event &)> &match) {
        const auto deadline = steady::now() + wait_bound;
        // The search starts with the events already recorded, so an event that came before the
        // call counts too; a test that wants a new one clears `events_.events` first. The index
        // outlives each pump, where the growing vector would invalidate an iterator, and each
        // event is tried once.
        std::size_t seen = 0;
        while (true) {
            for (; seen < events_.events.size(); ++seen)
                if (match(events_.events[seen])) return events_.events[seen];
            // The deadline is checked after the search, so what the last pump delivered is still
            // looked at.
            if (steady::now() >= deadline) return std::nullopt;
            display_->pump(events_, 20);
        }
    }

    bool wait_for_focus(window_id window) {
        // This asks for the state the focus events add up to, not for a new event, so it returns
        // at once if the window has the focus already.
        const auto deadline = steady::now() + wait_bound;
        while (!events_.has_focus(window) && steady::now() < deadline) display_->pump(events_, 20);
        return events_.has_focus(window);
    }

    std::optional<input_event> wait_for(event_type kind, window_id window) {
        // The earliest match is returned, so waiting for a second event of the same kind in the
        // same window needs the events cleared in between.
        return wait_for([=](const input_event &e) { return e.kind == kind && e.window == window; });
    }

    std::vector<input_event> of_kinds(std::initializer_list<event_type> kinds) const {
        std::vector<input_event> result;
        // Events stay in order of arrival, whatever the order of `kinds`.
        for (const input_event &e : events_.events)
            for (event_type kind : kinds)
                if (e.kind == kind) result.push_back(e);
        return result;
    }

    // Suite-wide state, written by SetUpTestSuite before the first test. An empty `skip_reason_`
    // and an empty `start_error_` mean that the tests can run.
    inline static std::unique_ptr<kestrova_e2e::x_display> x_;
    inline static std::string work_dir_;
    inline static std::string skip_reason_;
    inline static std::string start_error_;
    // GoogleTest makes a new fixture object for each test, so the backend, the events and the
    // known focus start afresh each time.
    std::unique_ptr<backend> display_ = platform::display::make_sdl_backend();
    recorder events_;
};

TEST_F(sdl_backend_test, windows_show_exact_pixels_where_they_were_asked_for) {
    struct shown {
        window_spec spec;
        std::uint32_t seed;
    };
    const shown windows[] = {
        {spec(title("one"), 40, 60, 160, 120), 1},
        {spec(title("two"), 320, 60, 200, 90, window_kind::modal), 2},
        {spec(title("menu"), 600, 400, 80, 60, window_kind::popup), 3},
    };
    // Window ids are chosen by the caller; here they count from 1. The pattern is a temporary that
    // dies with the statement, so the backend must be done with the pointer when `present`
    // returns.
    for (std::size_t i = 0; i < std::size(windows); ++i) {
        const window_spec &s = windows[i].spec;
        display_->create_window(static_cast<window_id>(i + 1), s);
        display_->present(static_cast<window_id>(i + 1),
                          pattern(s.width, s.height, windows[i].seed).data(), s.width, s.height);
    }
    for (const shown &w : windows) {
        SCOPED_TRACE(w.spec.title);
        const std::string xid = x_window(w.spec.title);
        const geometry at = where(xid);
        EXPECT_EQ(at.x, w.spec.x);
        EXPECT_EQ(at.y, w.spec.y);
        // The sizes are asserted, not just expected: with a wrong size no screenshot could match,
        // and the pixel check would run to its deadline.
        ASSERT_EQ(at.width, w.spec.width);
        ASSERT_EQ(at.height, w.spec.height);
        // Pop-up menus stay out of the window manager's hands, so they appear exactly there.
        EXPECT_EQ(at.override_redirect, w.spec.kind == window_kind::popup);
        EXPECT_EQ(wait_for_pixels(xid, at, pattern(w.spec.width, w.spec.height, w.seed)), "");
    }
    int width = 0, height = 0;
    // These numbers must agree with the screen that the harness gives its X server.
    display_->screen_size(&width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
}

TEST_F(sdl_backend_test, pixels_stay_unscaled_when_the_window_and_their_size_change) {
    const std::string name = title("window");
    display_->create_window(1, spec(name, 50, 50, 160, 120));
    const std::vector<std::uint32_t> small = pattern(160, 120, 5);
    display_->present(1, small.data(), 160, 120);
    const std::string xid = x_window(name);
    // The first picture must be on the screen before the resize, so that the next step changes a
    // window that already shows something.
    ASSERT_EQ(wait_for_pixels(xid, where(xid), small), "");

    // A larger window shows the same pixels at 1:1, light grey around them.
    display_->resize_window(1, 240, 160);
    display_->present(1, small.data(), 160, 120);
    // The same pixel has another index in each buffer, as the rows differ in length: (10, 2) is
    // 330 in `small` and 490 in `framed`. The 80 columns to the right and the 40 rows below stay
    // grey.
    std::vector<std::uint32_t> framed(240 * 160, grey);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) framed[y * 240 + x] = small[y * 160 + x];
    // The new size is written down, not read with `where`, as the resize may not have happened
    // yet; until it has, wait_for_pixels finds no screenshot of this size and tries again. The
    // position is not used.
    const geometry larger{0, 0, 240, 160, false};
    EXPECT_EQ(wait_for_pixels(xid, larger, framed), "");

    // Pixels of the new size replace the texture.
    const std::vector<std::uint32_t> full = pattern(240, 160, 9);
    display_->present(1, full.data(), 240, 160);
    EXPECT_EQ(wait_for_pixels(xid, larger, full), "");

    // The program's own resize is not reported back as the person's.
    EXPECT_TRUE(of_kinds({event_type::resized}).empty());
}

TEST_F(sdl_backend_test, a_modal_window_stays_above_the_window_it_belongs_to) {
    const std::string owner = title("owner"), modal = title("modal");
    display_->create_window(1, spec(owner, 40, 60, 300, 200));
    window_spec belongs = spec(modal, 100, 100, 160, 90, window_kind::modal);
    // The id of the first window, which must exist before a window names it as its owner.
    belongs.owner = 1;
    display_->create_window(2, belongs);
    const std::string owner_xid = x_window(owner), modal_xid = x_window(modal);

    // This property is how an X client tells the window manager which window a dialog belongs to;
    // it must hold the owner's X id.
    const kestrova_test::run_result hint = x_->run({"xprop", "-id", modal_xid, "WM_TRANSIENT_FOR"});
    ASSERT_TRUE(hint.ok) << hint.err;
    // xprop names windows in hexadecimal, xdotool in decimal.
    const auto hex = [](const std::string &xid) {
        // For example 6291459 becomes 0x600003.
        std::ostringstream out;
        out << "0x" << std::hex << std::stoul(xid);
        return out.str();
    };
    const std::string owner_hex = hex(owner_xid), modal_hex = hex(modal_xid);
    EXPECT_NE(hint.out.find(owner_hex), std::string::npos) << hint.out;

    // A click on the window it belongs to leaves the modal window above it.
    xdotool({"mousemove", "--window", owner_xid, "250", "180", "click", "1"});
    // The point clicked is (290, 240) on the screen if the owner is where it was asked for. The
    // modal window covers 100 to 259 across and 100 to 189 down, so the click reaches the owner
    // and not the window over it.
    ASSERT_TRUE(wait_for_focus(1)) << events_.history();
    // The window manager restacks in its own time: the order, bottom to top, must settle so.
    const auto deadline = steady::now() + wait_bound;
    std::string order;
    bool above = false;
    while (!above && steady::now() < deadline) {
        display_->pump(events_, 20);
        // The property lists the windows from bottom to top, so the one named earlier in the text
        // is lower.
        order = x_->run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).out;
        const std::size_t at_owner = order.find(owner_hex);
        const std::size_t at_modal = order.find(modal_hex);
        // Both ids must be found before their places are compared: npos is the largest value, so a
        // modal window missing from the list would otherwise pass as the topmost.
        above =
            at_owner != std::string::npos && at_modal != std::string::npos && at_owner < at_modal;
    }
    EXPECT_TRUE(above) << "bottom to top: " << order;
}

TEST_F(sdl_backend_test, the_program_moves_and_retitles_its_windows) {
    const std::string before = title("before"), after = title("after");
    display_->create_window(1, spec(before, 40, 60, 160, 120));
    const std::string xid = x_window(before);
    display_->move_window(1, 300, 200);
    display_->set_title(1, after);
    display_->pump(events_, 0);
    // The search by the new title must find the same X window, which shows that it was renamed and
    // not made anew.
    EXPECT_EQ(x_window(after), xid);
    const auto deadline = steady::now() + wait_bound;
    // The move passes through the window manager, so the position is asked for until it fits or
    // time runs out; the expectations below then report the last one seen.
    geometry at = where(xid);
    while ((at.x != 300 || at.y != 200) && steady::now() < deadline) {
        display_->pump(events_, 20);
        at = where(xid);
    }
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 200);
}

TEST_F(sdl_backend_test, a_drag_stays_with_the_window_it_began_in) {
    const std::string one = title("one"), two = title("two");
    display_->create_window(1, spec(one, 40, 60, 160, 120));
    display_->create_window(2, spec(two, 320, 60, 200, 90));
    // Both are in screen coordinates. Events carry positions within a window, so the expectations
    // below subtract the corner of the first window.
    const geometry a = where(x_window(one));
    const geometry b = where(x_window(two));
    const auto move = [&](int x, int y) {
        xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    };

    // The other window has the keyboard focus, and a shift-click does not move it: SDL's
    // capture starts out on the wrong window.
    move(b.x + 20, b.y + 20);
    xdotool({"click", "1"});
    ASSERT_TRUE(wait_for_focus(2)) << events_.history();
    move(a.x + 10, a.y + 20);
    xdotool({"keydown", "shift"});
    // The motions and the click so far must not satisfy the waits below or enter the check of the
    // whole drag.
    events_.events.clear();

    // Each step waits for the backend to see the last, as a person's hand is slower than it.
    struct step {
        // An xdotool command and the event it must cause in the first window. `buttons` is what is
        // held once the event has happened, hence 0 for the release.
        std::vector<std::string> action;
        event_type kind;
        int x, y;
        std::uint32_t buttons;
    };
    // The point (7, 9) of the second window, as seen from the first. With the windows at (40, 60)
    // and (320, 60) this is (287, 9), far outside the first window's 160 columns.
    const int over_x = b.x + 7 - a.x, over_y = b.y + 9 - a.y;
    const step steps[] = {
        {{"mousedown", "1"}, event_type::mouse_down, 10, 20, B_PRIMARY_MOUSE_BUTTON},
        // left of the window, over no window
        {{"mousemove", std::to_string(a.x - 25), std::to_string(a.y + 30)},
         event_type::mouse_moved,
         -25,
         30,
         B_PRIMARY_MOUSE_BUTTON},
        // over the other window
        {{"mousemove", std::to_string(b.x + 7), std::to_string(b.y + 9)},
         event_type::mouse_moved,
         over_x,
         over_y,
         B_PRIMARY_MOUSE_BUTTON},
        {{"mouseup", "1"}, event_type::mouse_up, over_x, over_y, 0},
    };
    for (const step &s : steps) {
        SCOPED_TRACE(s.action[0] + " to " + std::to_string(s.x) + ", " + std::to_string(s.y));
        xdotool(s.action);
        // The wait goes through all events since the clearing, not just those of this step. That
        // works because no two steps share both kind and position.
        EXPECT_TRUE(wait_for([&](const input_event &e) {
            return e.kind == s.kind && e.window == 1 && e.x == s.x && e.y == s.y &&
                   e.buttons == s.buttons;
        })) << events_.history();
    }
    xdotool({"keyup", "shift"});
    // The waits above would overlook stray events between the expected ones, so the whole record
    // is walked again. Motion before the press is passed over; from the press up to and including
    // the release, each mouse event must belong to the first window and carry shift.
    bool pressed = false;
    for (const input_event &e : events_.events) {
        if (e.kind == event_type::mouse_down) pressed = true;
        if (!pressed || (e.kind != event_type::mouse_down && e.kind != event_type::mouse_moved &&
                         e.kind != event_type::mouse_up))
            continue;
        EXPECT_EQ(e.window, 1u) << "a drag reported to another window at " << e.x << ", " << e.y;
        EXPECT_EQ(e.modifiers & B_SHIFT_KEY, B_SHIFT_KEY);
        if (e.kind == event_type::mouse_up) pressed = false;
    }

    // Shift is up again for the next click.
    events_.events.clear();
    // The pointer still rests over the second window, so this click must go there: the first
    // window's hold on the mouse ends with the release.
    xdotool({"click", "1"});
    const std::optional<input_event> down = wait_for(event_type::mouse_down, 2);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->modifiers & B_SHIFT_KEY, 0u);
}

TEST_F(sdl_backend_test, buttons_report_what_is_held_and_clicks_count) {
    const std::string name = title("window");
    display_->create_window(1, spec(name, 40, 60, 160, 120));
    const geometry a = where(x_window(name));
    xdotool({"mousemove", std::to_string(a.x + 30), std::to_string(a.y + 40)});
    // Two clicks at one spot, a short pause apart, so that the second counts as a double click.
    xdotool({"click", "--repeat", "2", "--delay", "100", "1"});
    // In X, button 2 is the middle one and 3 the right one.
    xdotool({"mousedown", "1", "mousedown", "3", "mouseup", "1", "mouseup", "3", "mousedown", "2",
             "mouseup", "2"});
    // Four presses and releases from the double click and six from the command above make ten. A
    // shortfall ends at the deadline and is reported by the size assertion below.
    const auto deadline = steady::now() + wait_bound;
    while (of_kinds({event_type::mouse_down, event_type::mouse_up}).size() < 10 &&
           steady::now() < deadline)
        display_->pump(events_, 20);

    struct expected {
        event_type kind;
        std::uint32_t buttons;
    };
    // `buttons` is the state after each event, not the button that changed: pressing the right
    // button while the left is held gives both, and letting go of the left leaves the right.
    const expected presses[] = {
        {event_type::mouse_down, B_PRIMARY_MOUSE_BUTTON},
        {event_type::mouse_up, 0},
        {event_type::mouse_down, B_PRIMARY_MOUSE_BUTTON},
        {event_type::mouse_up, 0},
        {event_type::mouse_down, B_PRIMARY_MOUSE_BUTTON},
        {event_type::mouse_down, B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON},
        {event_type::mouse_up, B_SECONDARY_MOUSE_BUTTON},
        {event_type::mouse_up, 0},
        {event_type::mouse_down, B_TERTIARY_MOUSE_BUTTON},
        {event_type::mouse_up, 0},
    };
    const std::vector<input_event> got = of_kinds({event_type::mouse_down, event_type::mouse_up});
    ASSERT_EQ(got.size(), std::size(presses));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("press " + std::to_string(i));
        EXPECT_EQ(got[i].kind, presses[i].kind);
        EXPECT_EQ(got[i].buttons, presses[i].buttons);
        EXPECT_EQ(got[i].window, 1u);
        EXPECT_EQ(got[i].x, 30);
        EXPECT_EQ(got[i].y, 40);
    }
    // Events 0 and 2 are the two presses of the double click; event 1 is the release between them.
    EXPECT_EQ(got[0].clicks, 1);
    EXPECT_EQ(got[2].clicks, 2);
}

// In X, buttons 4 and 5 are the wheel turned away from the person and towards them, 6 and 7
// tilted left and right.
TEST_F(sdl_backend_test, the_wheel_arrives_as_notches_where_the_pointer_is) {
    const std::string name = title("window");
    display_->create_window(1, spec(name, 40, 60, 160, 120));
    const geometry a = where(x_window(name));
    xdotool({"mousemove", std::to_string(a.x + 30), std::to_string(a.y + 40)});
    xdotool({"click", "5"});
    xdotool({"click", "4"});
    xdotool({"click", "6"});
    xdotool({"click", "7"});
    const auto deadline = steady::now() + wait_bound;
    while (of_kinds({event_type::wheel}).size() < 4 && steady::now() < deadline)
        display_->pump(events_, 20);
    const std::vector<input_event> got = of_kinds({event_type::wheel});
    ASSERT_EQ(got.size(), 4u);
    const float expected[4][2] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}};
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("turn " + std::to_string(i));
        EXPECT_EQ(got[i].wheel, expected[i][0]);
        EXPECT_EQ(got[i].wheel_x, expected[i][1]);
        EXPECT_EQ(got[i].window, 1u);
        EXPECT_EQ(got[i].x, 30);
        EXPECT_EQ(got[i].y, 40);
    }
    EXPECT_TRUE(of_kinds({event_type::mouse_down, event_type::mouse_up}).empty());
}

// The X server repeats a key held down (xdotool's too) until it is let go. A release names what
// the press brought, also a character that came from text input with Shift.
TEST_F(sdl_backend_test, a_held_key_repeats_and_its_release_names_it) {
    const std::string name = title("window");
    display_->create_window(1, spec(name, 40, 60, 160, 120));
    const geometry a = where(x_window(name));
    xdotool({"mousemove", std::to_string(a.x + 5), std::to_string(a.y + 5), "click", "1"});
    ASSERT_TRUE(wait_for_focus(1)) << events_.history();
    events_.events.clear();

    // Right, which has no text, and Space, which comes as text input, each held until the
    // server has repeated it twice.
    const std::pair<const char *, std::int32_t> held_keys[] = {{"Right", B_RIGHT_ARROW},
                                                               {"space", B_SPACE}};
    for (const auto &held : held_keys) {
        const std::int32_t key = held.second;
        xdotool({"keydown", held.first});
        ASSERT_TRUE(wait_for([key](const input_event &e) {
            return e.kind == event_type::key_down && e.key == key && e.repeat >= 2;
        })) << events_.history();
        xdotool({"keyup", held.first});
        ASSERT_TRUE(wait_for([key](const input_event &e) {
            return e.kind == event_type::key_up && e.key == key;
        })) << events_.history();
    }
    xdotool({"key", "plus"});
    ASSERT_TRUE(wait_for([](const input_event &e) {
        return e.kind == event_type::key_up && e.key == '+';
    })) << events_.history();

    std::vector<input_event> got = of_kinds({event_type::key_down, event_type::key_up});
    for (const std::int32_t key : {B_RIGHT_ARROW, B_SPACE}) {
        SCOPED_TRACE("held key " + std::to_string(key));
        std::int32_t repeat = 0;
        for (; !got.empty() && got.front().kind == event_type::key_down;
             got.erase(got.begin()), ++repeat) {
            EXPECT_EQ(got.front().key, key);
            EXPECT_EQ(got.front().repeat, repeat);
        }
        EXPECT_GE(repeat, 3);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().kind, event_type::key_up);
        EXPECT_EQ(got.front().key, key);
        got.erase(got.begin());
    }
    ASSERT_EQ(got.size(), 2u) << events_.history();
    EXPECT_EQ(got[0].kind, event_type::key_down);
    EXPECT_EQ(got[0].key, '+');
    EXPECT_EQ(got[0].repeat, 0);
    EXPECT_EQ(got[0].modifiers & B_SHIFT_KEY, B_SHIFT_KEY);
    EXPECT_EQ(got[1].kind, event_type::key_up);
    EXPECT_EQ(got[1].key, '+');
    for (const input_event &e : of_kinds({event_type::key_down, event_type::key_up}))
        EXPECT_EQ(e.window, 1u);
}

// The window manager makes the window cover the screen (1024 x 768), whatever the window's
// limits were, which the core lifts first, and gives it back its place and size, each size
// reported as a resize. The window's limits come back at once, before the window manager has
// answered, as on a loaded machine: with limits the full screen's size keeps within (a window
// whose image follows its size), asking for the size the backend last heard of would make the
// window as large as the screen again.
TEST_F(sdl_backend_test, full_screen_covers_the_screen_and_back_restores_the_window) {
    const std::string name = title("window");
    window_spec limited = spec(name, 40, 60, 160, 120);
    limited.max_width = 1024;
    limited.max_height = 768;
    display_->create_window(1, limited);
    const std::string xid = x_window(name);

    display_->set_size_limits(1, 1, 1 << 14, 1, 1 << 14);
    display_->set_full_screen(1, true);
    const std::optional<input_event> resized = wait_for([](const input_event &e) {
        return e.kind == event_type::resized && e.width == 1024 && e.height == 768;
    });
    ASSERT_TRUE(resized) << events_.history();
    const geometry full = where(xid);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, 1024);
    EXPECT_EQ(full.height, 768);

    events_.events.clear();
    {
        const auto held = x_->hold_window_manager();
        display_->set_full_screen(1, false);
        display_->set_size_limits(1, 1, 1024, 1, 768);
    }
    ASSERT_TRUE(x_->window_manager_caught_up());
    ASSERT_TRUE(wait_for([](const input_event &e) {
        return e.kind == event_type::resized && e.width == 160 && e.height == 120;
    })) << events_.history();
    const auto deadline = steady::now() + wait_bound;
    geometry back = where(xid);
    while ((back.x != 40 || back.y != 60 || back.width != 160 || back.height != 120) &&
           steady::now() < deadline) {
        display_->pump(events_, 20);
        back = where(xid);
    }
    EXPECT_EQ(back.x, 40);
    EXPECT_EQ(back.y, 60);
    EXPECT_EQ(back.width, 160);
    EXPECT_EQ(back.height, 120);
    display_->pump(events_, 0);
    const std::vector<input_event> sizes = of_kinds({event_type::resized});
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().width, 160) << events_.history();
    EXPECT_EQ(sizes.back().height, 120) << events_.history();
}

// What the X server shows as the pointer, read through XFixes on a connection of our own.
struct pointer_image {
    unsigned long serial = 0;  // the same for the same cursor
    int width = 0;
    int height = 0;
    int hot_x = 0;
    int hot_y = 0;
    std::vector<std::uint32_t> argb;
};

std::optional<pointer_image> shown_pointer(Display *x) {
    XFixesCursorImage *image = XFixesGetCursorImage(x);
    if (image == nullptr) return std::nullopt;
    pointer_image got{image->cursor_serial, image->width, image->height,
                      image->xhot,          image->yhot,  {}};
    for (int i = 0; i < image->width * image->height; ++i)
        got.argb.push_back(static_cast<std::uint32_t>(image->pixels[i]));
    XFree(image);
    return got;
}

// The pointer takes each shape asked for while it is over the window. The hands are our own
// 16 x 16 pictures, their hot spot in the middle: the open one has a fingertip at the top, the
// closed one none there; both are black outlines around white, clear outside.
TEST_F(sdl_backend_test, the_pointer_takes_each_shape_over_the_window) {
    const std::string name = title("window");
    display_->create_window(1, spec(name, 40, 60, 160, 120));
    const geometry a = where(x_window(name));
    xdotool({"mousemove", std::to_string(a.x + 30), std::to_string(a.y + 40)});
    ASSERT_TRUE(wait_for(event_type::mouse_moved, 1)) << events_.history();
    Display *x = XOpenDisplay(x_->name().c_str());
    ASSERT_NE(x, nullptr);
    int event_base = 0, error_base = 0;
    ASSERT_TRUE(XFixesQueryExtension(x, &event_base, &error_base));

    // Each shape differs from the one before it, so the wait ends once the new one shows.
    const BCursorID shapes[] = {B_CURSOR_ID_GRAB, B_CURSOR_ID_GRABBING, B_CURSOR_ID_CROSS_HAIR,
                                B_CURSOR_ID_SYSTEM_DEFAULT, B_CURSOR_ID_GRAB};
    std::vector<pointer_image> seen;
    std::optional<pointer_image> before = shown_pointer(x);
    ASSERT_TRUE(before);
    for (const BCursorID shape : shapes) {
        display_->set_cursor(1, shape);
        const auto deadline = steady::now() + wait_bound;
        std::optional<pointer_image> now = shown_pointer(x);
        while (now && now->serial == before->serial && steady::now() < deadline) {
            display_->pump(events_, 20);
            now = shown_pointer(x);
        }
        ASSERT_TRUE(now);
        ASSERT_NE(now->serial, before->serial) << "shape " << shape << " did not show";
        seen.push_back(*now);
        before = now;
    }
    XCloseDisplay(x);

    constexpr std::uint32_t black = 0xff000000, white = 0xffffffff, clear = 0;
    for (const int hand : {0, 1}) {
        SCOPED_TRACE(hand == 0 ? "open hand" : "closed hand");
        const pointer_image &h = seen[hand];
        ASSERT_EQ(h.width, 16);
        ASSERT_EQ(h.height, 16);
        EXPECT_EQ(h.hot_x, 8);
        EXPECT_EQ(h.hot_y, 8);
        EXPECT_EQ(h.argb[0], clear);
        EXPECT_EQ(h.argb[8 * 16 + 8], white);
        EXPECT_EQ(h.argb[15 * 16 + 5], hand == 0 ? black : clear);
        EXPECT_EQ(h.argb[0 * 16 + 7], hand == 0 ? black : clear);
    }
    EXPECT_NE(seen[2].argb, seen[3].argb) << "the cross hair looks like the arrow";
    EXPECT_EQ(seen[4].serial, seen[0].serial) << "the open hand is made once";
}

TEST_F(sdl_backend_test, keys_arrive_as_characters_in_the_focused_window) {
    const std::string one = title("one"), two = title("two");
    display_->create_window(1, spec(one, 40, 60, 160, 120));
    display_->create_window(2, spec(two, 320, 60, 200, 90));
    const geometry a = where(x_window(one));
    const geometry b = where(x_window(two));
    // Focus follows the clicks, whichever window the window manager focused first.
    xdotool({"mousemove", std::to_string(b.x + 5), std::to_string(b.y + 5), "click", "1"});
    ASSERT_TRUE(wait_for_focus(2)) << events_.history();
    xdotool({"mousemove", std::to_string(a.x + 5), std::to_string(a.y + 5), "click", "1"});
    ASSERT_TRUE(wait_for_focus(1)) << events_.history();
    EXPECT_FALSE(events_.has_focus(2));
    events_.events.clear();

    xdotool({"key", "Escape", "Return", "KP_Enter", "BackSpace", "Left", "Right", "Up", "Down", "a",
             "shift+b", "F1", "F11", "F12", "space"});
    const std::vector<std::int32_t> expected{
        B_ESCAPE,     B_ENTER, B_ENTER, B_BACKSPACE, B_LEFT_ARROW, B_RIGHT_ARROW, B_UP_ARROW,
        B_DOWN_ARROW, 'a',     'B',     B_F1_KEY,    B_F11_KEY,    B_F12_KEY,     ' '};
    ASSERT_TRUE(wait_for(
        [](const input_event &e) { return e.kind == event_type::key_down && e.key == ' '; }));
    std::vector<std::int32_t> keys;
    for (const input_event &e : of_kinds({event_type::key_down})) {
        keys.push_back(e.key);
        EXPECT_EQ(e.window, 1u);
        EXPECT_EQ(e.modifiers & B_SHIFT_KEY, e.key == 'B' ? B_SHIFT_KEY : 0u) << e.key;
    }
    EXPECT_EQ(keys, expected);
}

TEST_F(sdl_backend_test, the_person_resizes_within_the_limits_and_asks_to_close) {
    const std::string one = title("one"), fixed = title("fixed"), modal = title("modal");
    // Three windows to compare: one resizable within limits, one titled but not resizable, and one
    // modal. The last two must keep their size whatever is asked.
    window_spec limited = spec(one, 40, 60, 160, 120);
    limited.min_width = 100;
    limited.max_width = 300;
    limited.min_height = 80;
    limited.max_height = 200;
    display_->create_window(1, limited);
    display_->create_window(2, spec(fixed, 400, 60, 120, 90, window_kind::titled, false));
    display_->create_window(3, spec(modal, 600, 60, 120, 90, window_kind::modal));
    const std::string xid = x_window(one), fixed_xid = x_window(fixed), modal_xid = x_window(modal);

    // The window manager handles requests in order: once the last one is seen, the others
    // have been refused or granted.
    xdotool({"windowsize", fixed_xid, "400", "300"});
    xdotool({"windowsize", modal_xid, "400", "300"});
    xdotool({"windowsize", xid, "250", "150"});
    std::optional<input_event> resized = wait_for(event_type::resized, 1);
    ASSERT_TRUE(resized) << events_.history();
    EXPECT_EQ(resized->width, 250);
    EXPECT_EQ(resized->height, 150);
    for (const std::string &other : {fixed_xid, modal_xid}) {
        const geometry kept = where(other);
        EXPECT_EQ(kept.width, 120);
        EXPECT_EQ(kept.height, 90);
    }
    // The refused requests must not show up as resize events either.
    for (const input_event &e : of_kinds({event_type::resized})) EXPECT_EQ(e.window, 1u);

    events_.events.clear();
    // Far beyond both maxima, so the size must be cut to 300 by 200.
    xdotool({"windowsize", xid, "1000", "1000"});
    resized = wait_for(event_type::resized, 1);
    ASSERT_TRUE(resized) << events_.history();
    EXPECT_EQ(resized->width, 300);
    EXPECT_EQ(resized->height, 200);

    // Narrower limits from the program shrink the window, and the core hears of it.
    events_.events.clear();
    // The window is 300 by 200 here, so the new maxima of 150 and 120 force it smaller. Unlike a
    // size set with `resize_window`, this one is reported as an event.
    display_->set_size_limits(1, 100, 150, 80, 120);
    resized = wait_for(event_type::resized, 1);
    ASSERT_TRUE(resized) << events_.history();
    EXPECT_EQ(resized->width, 150);
    EXPECT_EQ(resized->height, 120);

    // The close button asks; the window stays until the core destroys it.
    const geometry a = where(xid);
    xdotool({"mousemove", std::to_string(a.x + 5), std::to_string(a.y + 5), "click", "1"});
    ASSERT_TRUE(wait_for_focus(1)) << events_.history();
    // The window manager closes the window it has focused, which it may learn later.
    const auto deadline = steady::now() + wait_bound;
    std::string focused;
    // The X server is asked here, not the recorder, because the shortcut below acts on the focus
    // as the server and the window manager see it.
    while (focused != xid && steady::now() < deadline) {
        display_->pump(events_, 20);
        focused = x_->run({"xdotool", "getwindowfocus"}).out;
        focused = focused.substr(0, focused.find('\n'));
    }
    ASSERT_EQ(focused, xid);
    xdotool({"key", "alt+F4"});
    ASSERT_TRUE(wait_for(event_type::close_requested, 1)) << events_.history();
    // The request alone must change nothing: the window can still be queried and has its last
    // size.
    EXPECT_EQ(where(xid).width, 150);
    display_->destroy_window(1);
    display_->pump(events_, 0);
    // No `--sync` here, as it would wait for a window that should be gone. xdotool's search fails
    // when nothing matches, so failure is the wanted result.
    const kestrova_test::run_result left =
        x_->run({"xdotool", "search", "--name", "^" + one + "$"});
    EXPECT_FALSE(left.ok) << left.out;
}

// Whether the thread `tid` of this process sleeps, as the pump does while it waits.
bool sleeping(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end_of_name = line.rfind(')');
    return end_of_name != std::string::npos && line.size() > end_of_name + 2 &&
           line[end_of_name + 2] == 'S';
}

// With a window open the pump sleeps on the X connection and the wake descriptor, not on the
// fallback's condition variable: a wake must end that sleep. Each wake comes once the pumping
// thread sleeps, so it cannot be found before the wait instead.
TEST_F(sdl_backend_test, wake_ends_a_waiting_pump_from_another_thread) {
    display_->create_window(1, spec(title("woken"), 40, 60, 160, 120));
    x_window(title("woken"));
    // Until the window's own events (mapping, focus, exposure) have come: none ends a wait below.
    for (int quiet = 0; quiet < 20; ++quiet) {
        const std::size_t before = events_.events.size();
        display_->pump(events_, 500);
        if (events_.events.size() == before) break;
    }
    const pid_t pumping = gettid();
    for (int round = 0; round < 3; ++round) {
        const auto start = steady::now();
        std::thread waker([this, pumping] {
            const auto looked = steady::now();
            while (!sleeping(pumping) && steady::now() - looked < wait_bound)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            display_->wake();
        });
        display_->pump(events_, 60000);
        waker.join();
        ASSERT_LT(steady::now() - start, std::chrono::seconds(30)) << "round " << round;
    }
    display_->destroy_window(1);
    display_->pump(events_, 0);
    events_.events.clear();

    // Closed, the backend ignores wakes; opened again, it wakes again.
    display_->close();
    display_->wake();
    std::string error;
    ASSERT_TRUE(display_->open(&error)) << error;
    const auto again = steady::now();
    std::thread second([this] {
        for (int i = 0; i < 1000; ++i) display_->wake();
    });
    display_->pump(events_, 120000);
    second.join();
    EXPECT_LT(steady::now() - again, std::chrono::seconds(60));
    EXPECT_TRUE(events_.events.empty());
}

// The display thread sleeps on the X connection: input ends a long wait, whether it reaches the
// socket while the pump sleeps or was read into Xlib's queue before it began.
TEST_F(sdl_backend_test, input_ends_a_waiting_pump) {
    const std::string name = title("window");
    display_->create_window(1, spec(name, 40, 60, 200, 150));
    const std::string xid = x_window(name);
    // Takes in what opening the window caused, so that those events are less likely to end the
    // long waits below.
    display_->pump(events_, 0);
    const auto moved_to = [&](int x, int y) {
        // The coordinates are copied into the inner lambda, as the outer one's parameters are gone
        // when it is called.
        return [=](const input_event &e) {
            return e.kind == event_type::mouse_moved && e.window == 1 && e.x == x && e.y == y;
        };
    };
    // Pumps with a long timeout, unlike wait_for, whose steps of 20 ms would find the input even
    // if it woke nothing. Other events may end a pump first, hence the loop.
    const auto pump_until = [&](const std::function<bool(const input_event &)> &match) {
        const auto start = steady::now();
        bool seen = false;
        while (!seen && steady::now() - start < std::chrono::seconds(60)) {
            display_->pump(events_, 120000);
            for (const input_event &e : events_.events) seen = seen || match(e);
        }
        return seen;
    };

    // The delay gives the pump time to fall asleep, so that the motion has to wake it.
    std::thread mover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xdotool({"mousemove", "--window", xid, "30", "40"});
    });
    EXPECT_TRUE(pump_until(moved_to(30, 40))) << events_.history();
    // Joined first, so that the two pointer motions cannot overlap.
    mover.join();

    // The motion reaches Xlib's queue while the backend carries out the program's requests
    // (moving a window waits for the server), so the socket has nothing left to wake a sleep.
    xdotool({"mousemove", "--window", xid, "50", "70"});
    // Time for the motion to arrive before the requests below make the backend read from the
    // connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    display_->set_title(1, title("renamed"));
    // The window is moved to where it was asked to be from the start, so the pointer's place
    // within it stays (50, 70). That differs from the first motion, so the events already recorded
    // cannot match.
    display_->move_window(1, 40, 60);
    EXPECT_TRUE(pump_until(moved_to(50, 70))) << events_.history();
}

// A plain test without the fixture: it needs neither the X tools nor a running display.
TEST(sdl_backend_without_display, open_fails_with_a_reason_a_person_can_read) {
    const char *display = std::getenv("DISPLAY");
    // The text is copied before the environment changes, as the pointer from getenv may not
    // outlast that. Later the pointer is tested for null and nothing else.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::unique_ptr<backend> b = platform::display::make_sdl_backend();
    // A wake must be accepted both before an open and after one that failed.
    b->wake();
    std::string error;
    EXPECT_FALSE(b->open(&error));
    EXPECT_FALSE(error.empty());
    b->wake();
    // If the variable was not set before, leaving it unset restores it.
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}

// A window that cannot be closed asks the window manager for no close button, through the
// Motif hints: flags, functions, decorations, ... Their functions word must grant moving and
// not closing (0x20), and not by "all but" (0x1), which some window managers do not read.
// openbox, here, keeps its close button whatever the hints say; others take it away.
TEST_F(sdl_backend_test, windows_that_cannot_be_closed_ask_for_no_close_button) {
    // The full title, for finding the X window again, with what was asked for it.
    struct made {
        std::string title;
        bool closable;
    };
    std::vector<made> windows;
    const auto make = [&](window_id id, const std::string &name, bool closable, window_kind kind,
                          bool resizable) {
        // Each window starts 50 pixels right of the last: ids 1 to 3 are at 90, 140 and 190.
        window_spec s =
            spec(title(name), 40 + 50 * static_cast<int>(id), 60, 200, 120, kind, resizable);
        s.closable = closable;
        display_->create_window(id, s);
        windows.push_back({s.title, closable});
    };
    // One window that can be closed, for comparison, and two that cannot: a resizable titled one
    // and a fixed modal one.
    make(1, "closable", true, window_kind::titled, true);
    make(2, "panel", false, window_kind::titled, true);
    make(3, "alert", false, window_kind::modal, false);
    for (const made &w : windows) {
        const kestrova_test::run_result read =
            x_->run({"xprop", "-id", x_window(w.title), "_MOTIF_WM_HINTS"});
        ASSERT_TRUE(read.ok) << read.err;
        // xprop writes the values after " = "; a window without the property gives a line without
        // that mark, so `at` is then npos.
        const std::size_t at = read.out.find(" = ");
        if (w.closable) {
            // SDL's own hints, if any, name decorations alone (flag 0x2).
            if (at != std::string::npos) {
                // stoul stops at the comma after the first word. Flags of 2 leave the functions
                // word without effect, so nothing is said about closing.
                EXPECT_EQ(std::stoul(read.out.substr(at + 3), nullptr, 16), 2u) << read.out;
            }
            continue;
        }
        ASSERT_NE(at, std::string::npos) << w.title << ": " << read.out;
        // From "0x3, 0x6, ..." this reads flags 3, the comma, and functions 6. If the text cannot
        // be read, the words do not pass as valid: the flags check below fails on 0.
        std::istringstream words(read.out.substr(at + 3));
        unsigned long flags = 0, functions = 0;
        char comma = 0;
        words >> std::hex >> flags >> comma >> functions;
        // Bit 0x1 of the flags says that the functions word counts; without it the rest would be
        // ignored.
        EXPECT_EQ(flags & 0x1, 0x1u) << w.title << ": " << read.out;
        EXPECT_EQ(functions & 0x4, 0x4u) << w.title << ": " << read.out;
        // 0x21 joins 0x20, closing, and 0x1, "all but". A functions word of 0x6 passes, while 0x26
        // would grant closing.
        EXPECT_EQ(functions & 0x21, 0u) << w.title << ": " << read.out;
    }
}

TEST(sdl_backend_without_display, a_display_no_server_answers_is_named) {
    const char *display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    // A well-formed display name with no server expected behind it, so the failure comes from
    // connecting and not from a missing name.
    setenv("DISPLAY", ":64999", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::unique_ptr<backend> b = platform::display::make_sdl_backend();
    std::string error;
    EXPECT_FALSE(b->open(&error));
    // The message must name the display that was tried, and not pass on the general text that the
    // next line rules out.
    EXPECT_NE(error.find(":64999"), std::string::npos) << error;
    EXPECT_EQ(error.find("x11 not available"), std::string::npos) << error;
    // Here the variable was overwritten, not removed, so one that was unset before has to be unset
    // again.
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace
