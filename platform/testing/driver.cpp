// The test driver: a person's hands and eyes on the headless backend.
#include "platform/testing/driver.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/app/message.h"
#include "platform/app/private/message_queue.h"
#include "platform/display/backend.h"
#include "platform/display/headless/headless_backend.h"
#include "platform/display/headless/headless_screen.h"
#include "platform/interface/private/display_server.h"
#include "platform/interface/window.h"
#include "platform/unicode/utf8.h"

namespace platform::testing {
namespace {

using clock = std::chrono::steady_clock;
using display::input_event;

// How often conditions on other threads' state are looked at again.
constexpr auto poll_interval = std::chrono::milliseconds(2);
// The pause between the steps of a drag, longer than the 20 ms at which views poll the mouse.
constexpr auto drag_step_pause = std::chrono::milliseconds(25);

// The condition is tested before the deadline, so even a zero timeout gets one look, and a
// condition that comes true during the last sleep still counts. It runs on the calling thread, so
// whatever it reads of other threads' state must be atomic or locked by the condition itself.
bool poll_until(const std::function<bool()> &condition, duration timeout) {
    const auto deadline = clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

// A promise that a task on another thread keeps; a task dropped unrun (its looper has quit)
// breaks it, which counts as kept here.
bool wait_kept(std::future<void> &kept, duration timeout) {
    // False means only that the time ran out. The task may still run later and keep its promise,
    // so whatever it uses has to outlive this wait.
    if (kept.wait_for(timeout) != std::future_status::ready) return false;
    try {
        // get() throws std::future_error when the promise was destroyed unkept. Only that is
        // swallowed; an exception a task had stored would pass through to the caller.
        kept.get();
    } catch (const std::future_error &) {
    }
    return true;
}

}  // namespace

// What the test's thread and the program's thread share. The mutex guards running and result,
// which the program's thread writes when it ends. The held buttons have no lock, so mouse input is
// to come from one thread at a time.
struct driver::state {
    state(int width, int height)
        : screen(std::make_shared<display::headless::screen>(width, height)) {}
    // Shared because the backend factory holds a share too, and so does not depend on this state
    // staying alive.
    std::shared_ptr<display::headless::screen> screen;
    std::thread program;
    mutable std::mutex mutex;
    std::condition_variable ended;
    bool running = false;
    std::optional<int> result;
    std::uint32_t held = 0;  // the mouse buttons the person holds

    display::window_id id(const std::string &title) const {
        // Titles are looked up anew at each call, so an id is only as fresh as this look. An
        // unknown title throws, which saves each input call a check of its own.
        const auto found = screen->find(title);
        if (!found) throw std::runtime_error("no window titled \"" + title + "\"");
        return *found;
    }
    std::shared_ptr<window_link> link(const std::string &title) const {
        // May be null even though the screen knew the title, when the display server has no such
        // window; callers that use the link test it first.
        return display_server::instance().find_window(id(title));
    }
    void send(const input_event &event) {
        // inject numbers the event, and the wait is for that number. A press has therefore been
        // taken before the release after it is even injected, which keeps a person's order.
        const std::uint64_t number = screen->inject(event);
        if (!screen->wait_delivered(number, std::chrono::seconds(20)))
            throw std::runtime_error("the display did not take the input");
    }
    // For what can follow the end of the program, such as a key let go after the press that
    // quit it: once the program has returned, nobody reads the input, and that is no fault.
    void send_unless_ended(const input_event &event) {
        const std::uint64_t number = screen->inject(event);
        const auto deadline = clock::now() + std::chrono::seconds(20);
        // The wait is cut into slices of one poll interval so that running can be looked at
        // between them. If the program has ended, this returns within about 2 ms instead of
        // sitting out the 20 seconds.
        while (!screen->wait_delivered(number, poll_interval)) {
            {
                const std::lock_guard lock(mutex);
                if (!running) return;
            }
            if (clock::now() >= deadline)
                throw std::runtime_error("the display did not take the input");
        }
    }
    // Waits until the display thread has carried out every request made so far.
    bool sync_display(duration timeout) {
        // The promise is shared because std::function needs a copyable callable and a promise can
        // only be moved. The callback's own share also keeps it alive if this call has already
        // timed out when the display gets to the request.
        auto kept = std::make_shared<std::promise<void>>();
        std::future<void> future = kept->get_future();
        display_request r;
        r.type = display_request::kind::sync;
        r.done = [kept] { kept->set_value(); };
        display_server::instance().request(std::move(r));
        return wait_kept(future, timeout);
    }
};

driver::driver(int screen_width, int screen_height)
    : state_(new state(screen_width, screen_height)) {
    // The factory captures the screen's shared pointer and not the driver, so a backend made from
    // it never reaches back into this object.
    display::set_backend_factory(
        [screen = state_->screen] { return display::make_headless_backend(screen); });
}

driver::~driver() {
    // The order of the steps matters: the program's thread uses this object and state_ until its
    // last line, so it must have ended and been joined before state_ is deleted.
    if (running()) {
        // Ask the program to quit as the application's Quit() would, then wait for it.
        poll_until(
            [this] {
                if (!running()) return true;
                const auto queue = display_server::instance().application_queue();
                // There is no queue until the program has made its application, so a driver
                // destroyed right after start() keeps looking. A program that returns by itself
                // meanwhile ends the loop through the check above.
                if (!queue) return false;
                queue->post_quit_now();
                return true;
            },
            20s);
        if (!wait_exit(20s)) {
            std::fprintf(stderr, "platform::testing::driver: the program did not quit\n");
            // Going on is impossible here: join() would block for as long as the program runs, and
            // deleting state_ would destroy a joinable std::thread, which terminates the process
            // anyway.
            std::abort();
        }
    }
    // wait_exit may have joined already, and joining twice throws. The join is still needed when
    // the program ended by itself and nobody called wait_exit.
    if (state_->program.joinable()) state_->program.join();
    stop_watching();
    display::set_backend_factory(nullptr);
    delete state_;
}

void driver::start(std::function<int()> program) {
    {
        const std::lock_guard lock(state_->mutex);
        // Set before the thread exists, not by the thread. Otherwise a wait_exit straight after
        // start() could find running false and return an empty result at once.
        state_->running = true;
        state_->result.reset();
    }
    // Assigning to a std::thread that is still joinable terminates the process, so before a second
    // start() the first program must have been collected by a wait_exit that saw it end.
    state_->program = std::thread([this, program = std::move(program)] {
        const int result = program();
        {
            // Both change under one lock, so whoever sees running false also sees the result.
            const std::lock_guard lock(state_->mutex);
            state_->result = result;
            state_->running = false;
        }
        state_->ended.notify_all();
    });
}

std::optional<int> driver::wait_exit(duration timeout) {
    std::unique_lock lock(state_->mutex);
    // The predicate covers a program that ended before the wait began, as well as spurious
    // wake-ups. Before any start() running is false, so the call returns an empty result without
    // waiting.
    if (!state_->ended.wait_for(lock, timeout, [this] { return !state_->running; }))
        return std::nullopt;
    // The lock is let go first so that running() on another thread is not held up by the join.
    // Once joined, the program's thread can no longer write the result, so reading it needs no
    // lock.
    lock.unlock();
    if (state_->program.joinable()) state_->program.join();
    return state_->result;
}

bool driver::running() const {
    const std::lock_guard lock(state_->mutex);
    return state_->running;
}

bool driver::wait_for_window(const std::string &title, duration timeout) {
    return poll_until([&] { return has_window(title); }, timeout);
}

bool driver::wait_window_gone(const std::string &title, duration timeout) {
    return poll_until([&] { return !has_window(title); }, timeout);
}

bool driver::has_window(const std::string &title) const {
    return state_->screen->find(title).has_value();
}

std::vector<std::string> driver::window_titles() const { return state_->screen->titles(); }

BRect driver::frame(const std::string &title) const {
    const auto w = state_->screen->snapshot(state_->id(title));
    // id() has already thrown for an unknown title; this catches a window that closed between that
    // look and the snapshot.
    if (!w) throw std::runtime_error("no window titled \"" + title + "\"");
    const display::window_spec &s = w->spec;
    // A BRect's right and bottom edges are the last pixels inside it, hence the minus one: a
    // window at x 100, 300 pixels wide, spans 100 to 399.
    return {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.x + s.width - 1),
            static_cast<float>(s.y + s.height - 1)};
}

void driver::send_mouse(const std::string &title, int kind, BPoint where, std::uint32_t buttons,
                        std::uint32_t modifiers) {
    input_event e;
    e.kind = static_cast<input_event::type>(kind);
    e.window = state_->id(title);
    e.x = where.x;
    e.y = where.y;
    e.buttons = buttons;
    e.modifiers = modifiers;
    // Remembered for move() and wheel(), which take no buttons of their own: a press followed by
    // moves reads as a drag until release() sets this to 0.
    state_->held = buttons;
    state_->send(e);
}

void driver::press(const std::string &title, BPoint where, std::uint32_t modifiers,
                   std::uint32_t buttons) {
    send_mouse(title, static_cast<int>(input_event::type::mouse_down), where, buttons, modifiers);
}

void driver::move(const std::string &title, BPoint where) {
    send_mouse(title, static_cast<int>(input_event::type::mouse_moved), where, state_->held,
               display_server::instance().modifiers);
}

void driver::release(const std::string &title, BPoint where) {
    // Zero buttons means that all of them are let go at once, whichever the press held.
    send_mouse(title, static_cast<int>(input_event::type::mouse_up), where, 0,
               display_server::instance().modifiers);
}

// The title is looked up again for the release, so the window must still be there after the press.
// double_click looks it up once and suits a window that closes on the press.
void driver::click(const std::string &title, BPoint where, std::uint32_t modifiers) {
    press(title, where, modifiers);
    release(title, where);
}

void driver::drag(const std::string &title, BPoint from, BPoint to, std::uint32_t modifiers,
                  int steps) {
    press(title, from, modifiers);
    for (int i = 1; i <= steps; ++i) {
        std::this_thread::sleep_for(drag_step_pause);
        // Runs from 1/steps to 1, so the last move lands on the end point. From x 10 to x 90 in 8
        // steps, the moves go to 20, 30 and so on up to 90.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        move(title, BPoint(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
    }
    // One more pause with the button still down, so that a view polling the mouse sees the pointer
    // at its end point before the release.
    std::this_thread::sleep_for(drag_step_pause);
    release(title, to);
    wait_idle(title);
}

void driver::send_key(std::uint32_t window, int kind, std::int32_t key, std::int32_t repeat,
                      std::uint32_t modifiers) {
    input_event e;
    e.kind = static_cast<input_event::type>(kind);
    e.window = window;
    e.key = key;
    e.repeat = repeat;
    e.modifiers = modifiers;
    // Only a release may find the program already ended. A press that is not taken within 20
    // seconds throws.
    if (e.kind == input_event::type::key_up)
        state_->send_unless_ended(e);
    else
        state_->send(e);
}

void driver::key(const std::string &title, std::int32_t key, std::uint32_t modifiers) {
    // The window is named once: the press may close it, and the release then goes nowhere.
    const display::window_id window = state_->id(title);
    send_key(window, static_cast<int>(input_event::type::key_down), key, 0, modifiers);
    send_key(window, static_cast<int>(input_event::type::key_up), key, 0, modifiers);
}

void driver::hold_key(const std::string &title, std::int32_t key, int repeats,
                      std::uint32_t modifiers) {
    const display::window_id window = state_->id(title);
    // Repeat 0 is the press itself, so the bound is inclusive: with repeats at 3, four key_down
    // events go out, numbered 0 to 3, and no key_up.
    for (int repeat = 0; repeat <= repeats; ++repeat)
        send_key(window, static_cast<int>(input_event::type::key_down), key, repeat, modifiers);
}

void driver::release_key(const std::string &title, std::int32_t key, std::uint32_t modifiers) {
    send_key(state_->id(title), static_cast<int>(input_event::type::key_up), key, 0, modifiers);
}

// Each character's code point becomes the key, so "aé" sends 0x61 and then 0xE9, each pressed and
// released. key() looks the title up for every character, so the window has to last until the
// final one.
void driver::type(const std::string &title, const std::string &text) {
    // As the SDL backend hands on the keyboard's text input, which ends at a null byte.
    for (const char32_t code : utf8::characters(text.c_str()))
        key(title, static_cast<std::int32_t>(code));
}

void driver::double_click(const std::string &title, BPoint where) {
    // The window is named once: the second press may close it (a file picked) before the
    // release, which then goes nowhere, as a person's would.
    input_event e;
    e.window = state_->id(title);
    e.x = where.x;
    e.y = where.y;
    // One event is reused for all four sends, so window and position stay the same; the click
    // count goes out with the release as well as the press.
    for (const std::int32_t clicks : {1, 2}) {
        e.clicks = clicks;
        e.kind = input_event::type::mouse_down;
        e.buttons = B_PRIMARY_MOUSE_BUTTON;
        state_->send(e);
        e.kind = input_event::type::mouse_up;
        e.buttons = 0;
        state_->send(e);
    }
    // These events bypass send_mouse, so the held buttons are cleared by hand. Otherwise a button
    // from an earlier press would turn the next move into a drag.
    state_->held = 0;
}

void driver::wheel(const std::string &title, BPoint where, float notches, float notches_x) {
    input_event e;
    e.kind = input_event::type::wheel;
    e.window = state_->id(title);
    e.x = where.x;
    e.y = where.y;
    e.buttons = state_->held;
    e.modifiers = display_server::instance().modifiers;
    e.wheel = notches;
    e.wheel_x = notches_x;
    state_->send(e);
}

void driver::drop_file(const std::string &title, const std::string &path, BPoint where) {
    input_event e;
    e.kind = input_event::type::file_dropped;
    e.window = state_->id(title);
    e.x = where.x;
    e.y = where.y;
    e.text = path;
    state_->send(e);
}

std::string driver::clipboard() const { return state_->screen->clipboard_text(); }

void driver::set_clipboard(const std::string &text) { state_->screen->set_clipboard_text(text); }

// Returns once the request was delivered, not once the window has closed; wait_window_gone tells
// that.
void driver::close(const std::string &title) {
    input_event e;
    e.kind = input_event::type::close_requested;
    e.window = state_->id(title);
    state_->send(e);
}

void driver::resize(const std::string &title, int width, int height) {
    // The screen makes this event itself but numbers it like injected ones, so the same delivery
    // wait applies.
    const std::uint64_t number = state_->screen->resize_by_person(state_->id(title), width, height);
    if (!state_->screen->wait_delivered(number, 20s))
        throw std::runtime_error("the display did not take the resize");
}

// Waits in two stages, first for the window's queue and then for the display. Each gets the whole
// timeout, so the default of 20 seconds can become 40. A window that is already gone counts as
// idle.
bool driver::wait_idle(const std::string &title, duration timeout) {
    const auto found = state_->screen->find(title);
    if (!found) return true;
    const auto link = display_server::instance().find_window(*found);
    if (link) {
        auto handled = std::make_shared<std::promise<void>>();
        std::future<void> future = handled->get_future();
        std::function<void()> marker = [handled] { handled->set_value(); };
        // The marker alone keeps the promise: dropped unrun by a window that quits, it breaks it.
        handled.reset();
        // The marker is queued behind the work already waiting, so its turn shows that this work
        // is done. A queue that refuses the task leaves nothing to wait for.
        if (link->queue->post_task(std::move(marker)) && !wait_kept(future, timeout)) return false;
    }
    // What the window presented on the way is on the screen once the display has caught up.
    return state_->sync_display(timeout);
}

bool driver::wait_pulses(const std::string &title, int count, duration timeout) {
    const auto link = state_->link(title);
    if (!link) return false;
    // Counts from the pulses so far: at 7 with a count of 3, it waits for 10.
    const std::uint64_t until = link->pulses + static_cast<std::uint64_t>(count);
    return poll_until([&] { return link->pulses >= until; }, timeout);
}

// The condition runs on the calling thread without any window's lock; to look at a window's views
// it should go through with_window.
bool driver::wait_until(const std::function<bool()> &condition, duration timeout) {
    return poll_until(condition, timeout);
}

void driver::post(const std::string &title, std::uint32_t what) {
    const auto link = state_->link(title);
    if (!link || !link->queue->post_message(BMessage(what)))
        throw std::runtime_error("window \"" + title + "\" has quit");
}

// Call it from outside the window's thread: there the task could not start while this call waits
// for it, and the call would time out.
void driver::with_window(const std::string &title, const std::function<void(BWindow &)> &fn) {
    const auto link = state_->link(title);
    if (!link) throw std::runtime_error("window \"" + title + "\" has quit");
    // The task runs on the window's thread with the window locked. If it has not started in time
    // it is called off; once started, it is waited for, since it uses fn. The promise belongs to
    // the task alone, so a task dropped unrun (the window quit) breaks it at once.
    struct call {
        // Guards both flags so that only one side can win: either the task finds itself called off
        // and never touches fn, or this call finds it started and keeps waiting.
        std::mutex mutex;
        bool called_off = false;
        bool started = false;
    };
    auto c = std::make_shared<call>();
    auto promise = std::make_shared<std::promise<void>>();
    std::future<void> done = promise->get_future();
    // Holding fn by reference is sound only because this call does not return while a started task
    // may still use it.
    auto task = [c, promise, &fn, window = link->window] {
        {
            const std::lock_guard lock(c->mutex);
            if (c->called_off) return;
            c->started = true;
        }
        try {
            fn(*window);
            promise->set_value();
        } catch (...) {
            // Carries what fn threw over to the calling thread, where done.get() throws it again.
            promise->set_exception(std::current_exception());
        }
    };
    promise.reset();
    if (!link->queue->post_task(std::move(task)))
        throw std::runtime_error("window \"" + title + "\" has quit");
    if (done.wait_for(20s) != std::future_status::ready) {
        bool started = false;
        {
            const std::lock_guard lock(c->mutex);
            // Has no effect on a task that has started, since that is already past its check.
            c->called_off = true;
            started = c->started;
        }
        if (!started) throw std::runtime_error("window \"" + title + "\" did not answer in time");
    }
    try {
        // For a task that started late or runs long, this waits with no time limit.
        done.get();
    } catch (const std::future_error &) {
        throw std::runtime_error("window \"" + title + "\" quit before it ran the call");
    }
}

BCursorID driver::cursor(const std::string &title) const {
    const auto w = state_->screen->snapshot(state_->id(title));
    if (!w) throw std::runtime_error("no window titled \"" + title + "\"");
    return w->cursor;
}

bool driver::full_screen(const std::string &title) const {
    const auto w = state_->screen->snapshot(state_->id(title));
    if (!w) throw std::runtime_error("no window titled \"" + title + "\"");
    return w->full_screen;
}

// An unknown title throws, but a window that closes just after the lookup gives an empty picture
// of 0 by 0, on which at() must not be called.
picture driver::screenshot(const std::string &title) const {
    const auto w = state_->screen->snapshot(state_->id(title));
    picture p;
    if (!w) return p;
    p.width = w->width;
    p.height = w->height;
    p.pixels = w->pixels;
    return p;
}

void driver::watch(const std::string &title, std::function<void(const picture &)> see) {
    // The title is turned into an id once, here, so later presents are matched by id and not by
    // title.
    state_->screen->watch_presents(
        [watched = state_->id(title), see = std::move(see)](
            display::window_id id, const std::uint32_t *pixels, int width, int height) {
            if (id != watched) return;
            picture p;
            p.width = width;
            p.height = height;
            // Copied, because see is handed a picture that owns its pixels. The cast comes before
            // the multiplication, so the product is worked out in std::size_t and not in int.
            p.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
            see(p);
        });
}

void driver::stop_watching() { state_->screen->watch_presents(nullptr); }

display::headless::screen &driver::display() const { return *state_->screen; }

}  // namespace platform::testing
