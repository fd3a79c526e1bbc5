// The headless display: windows, their last presented pixels, their focus order and the input
// waiting to be read, all in memory.
#include "platform/display/headless/headless_screen.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform::display::headless {

// Plays both the display and the person in front of it. Calls from the backend change the window
// records under mutex_, while the person's actions, and the focus and full-screen changes that
// follow from calls, are queued as numbered input. pump() hands that queue to the sink in order
// and marks each number delivered, which is what wait_delivered() waits on. Methods ending in
// _locked expect the caller to hold mutex_.
screen::screen(int width, int height) : width_(width), height_(height) {}

bool screen::open(std::string *error) {
    const std::lock_guard lock(mutex_);
    if (refusal_.empty()) return true;
    *error = refusal_;
    return false;
}

void screen::refuse_open(const std::string &reason) {
    const std::lock_guard lock(mutex_);
    refusal_ = reason;
}

// Puts id last in the focus order, once, and queues the change of focus. With order 1, 2 and the
// focus on 2, focusing 1 gives 2, 1 and queues focus_lost for 2 before focus_gained for 1. A
// window that already has the focus brings no events.
void screen::focus_locked(window_id id) {
    std::erase(focus_order_, id);
    focus_order_.push_back(id);
    if (focus_ == id) return;
    if (focus_) {
        input_event lost;
        lost.kind = input_event::type::focus_lost;
        lost.window = *focus_;
        queue_locked(lost);
    }
    focus_ = id;
    input_event gained;
    gained.kind = input_event::type::focus_gained;
    gained.window = id;
    queue_locked(gained);
}

// Numbers start at 1 and grow by one in queue order, so delivered_ at 0 means that nothing has
// been delivered yet.
std::uint64_t screen::queue_locked(const input_event &event) {
    input_.emplace_back(++queued_, event);
    input_ready_.notify_all();
    return queued_;
}

void screen::refuse_windows(const std::string &title) {
    const std::lock_guard lock(mutex_);
    refused_titles_.push_back(title);
}

bool screen::create_window(window_id id, const window_spec &spec) {
    {
        const std::lock_guard lock(mutex_);
        if (std::ranges::find(refused_titles_, spec.title) != refused_titles_.end()) {
            std::fprintf(stderr, "kestrova: cannot create a window: refused by the display\n");
            return false;
        }
        window &w = windows_[id];
        // An id used again starts from an empty record: no pixels, no presents.
        w = window{};
        w.spec = spec;
        w.created = ++created_;
        // A new window takes the focus, as under a window manager; a pop-up does not.
        if (spec.kind != window_kind::popup) focus_locked(id);
    }
    changed_.notify_all();
    return true;
}

void screen::destroy_window(window_id id) {
    {
        const std::lock_guard lock(mutex_);
        windows_.erase(id);
        std::erase(focus_order_, id);
        // As a window manager does, the focus goes back to the window that had it before.
        if (focus_ == id) {
            // Cleared first, so that focus_locked queues no focus_lost for the window just
            // destroyed. If windows 1, 2 and 3 took the focus in turn, destroying 3 gives it to 2.
            focus_.reset();
            if (!focus_order_.empty()) focus_locked(focus_order_.back());
        }
    }
    changed_.notify_all();
}

void screen::set_title(window_id id, const std::string &title) {
    {
        const std::lock_guard lock(mutex_);
        const auto it = windows_.find(id);
        if (it != windows_.end()) it->second.spec.title = title;
    }
    changed_.notify_all();
}

void screen::set_size_limits(window_id id, int min_width, int max_width, int min_height,
                             int max_height) {
    {
        const std::lock_guard lock(mutex_);
        const auto it = windows_.find(id);
        if (it == windows_.end()) return;
        window_spec &s = it->second.spec;
        s.min_width = min_width;
        s.max_width = max_width;
        s.min_height = min_height;
        s.max_height = max_height;
    }
    changed_.notify_all();
}

// Changes the size on record without queueing a resized event, since the request came from the
// program. The pixels and their own width and height stay as last presented until the next
// present().
void screen::resize_window(window_id id, int width, int height) {
    {
        const std::lock_guard lock(mutex_);
        const auto it = windows_.find(id);
        if (it == windows_.end()) return;
        it->second.spec.width = width;
        it->second.spec.height = height;
    }
    changed_.notify_all();
}

void screen::move_window(window_id id, int x, int y) {
    {
        const std::lock_guard lock(mutex_);
        const auto it = windows_.find(id);
        if (it == windows_.end()) return;
        it->second.spec.x = x;
        it->second.spec.y = y;
    }
    changed_.notify_all();
}

void screen::raise_window(window_id id) {
    {
        const std::lock_guard lock(mutex_);
        if (windows_.count(id) != 0) focus_locked(id);
    }
    changed_.notify_all();
}

void screen::present(window_id id, const std::uint32_t *pixels, int width, int height) {
    {
        const std::lock_guard lock(mutex_);
        const auto it = windows_.find(id);
        if (it == windows_.end()) return;
        window &w = it->second;
        // A copy, so the caller may reuse its buffer at once. The buffer must hold width * height
        // pixels without gaps between rows; widening before the multiplication keeps the product
        // from overflowing int.
        w.pixels.assign(
            pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        w.width = width;
        w.height = height;
        ++w.presents;
    }
    {
        // This thread has let go of mutex_ by now, so the watcher can call snapshot() or inject().
        // It must not call watch_presents(), which takes the lock held here.
        const std::lock_guard lock(watcher_mutex_);
        if (watcher_) watcher_(id, pixels, width, height);
    }
    changed_.notify_all();
}

void screen::set_cursor(window_id id, BCursorID shape) {
    {
        const std::lock_guard lock(mutex_);
        const auto it = windows_.find(id);
        if (it == windows_.end()) return;
        it->second.cursor = shape;
    }
    changed_.notify_all();
}

void screen::set_full_screen(window_id id, bool full_screen) {
    {
        const std::lock_guard lock(mutex_);
        const auto it = windows_.find(id);
        // Asking for the present state again stops here; otherwise a second request for full
        // screen would overwrite the saved place and size with the screen's.
        if (it == windows_.end() || it->second.full_screen == full_screen) return;
        window &w = it->second;
        window_spec &s = w.spec;
        w.full_screen = full_screen;
        if (full_screen) {
            w.windowed = {s.x, s.y, s.width, s.height};
            s.x = 0;
            s.y = 0;
            s.width = width_;
            s.height = height_;
        } else {
            s.x = w.windowed.x;
            s.y = w.windowed.y;
            s.width = w.windowed.width;
            s.height = w.windowed.height;
        }
        input_event resized;
        resized.kind = input_event::type::resized;
        resized.window = id;
        resized.width = s.width;
        resized.height = s.height;
        queue_locked(resized);
    }
    changed_.notify_all();
}

void screen::watch_presents(present_watcher watcher) {
    const std::lock_guard lock(watcher_mutex_);
    watcher_ = std::move(watcher);
}

void screen::pump(input_sink &sink, int timeout_ms) {
    std::unique_lock lock(mutex_);
    // woken_ is tested as well as the queue, so a wake() that came before the wait still ends it.
    input_ready_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                          [this] { return !input_.empty() || woken_; });
    woken_ = false;
    while (!input_.empty()) {
        const auto [number, event] = input_.front();
        input_.pop_front();
        // The sink runs without the lock because it may call back into the screen. What it queues
        // there is delivered by this same loop.
        lock.unlock();
        sink.deliver(event);
        lock.lock();
        // Set after deliver() returns, so wait_delivered() means handled, not merely read.
        delivered_ = number;
        changed_.notify_all();
    }
}

void screen::wake() {
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
    }
    input_ready_.notify_all();
}

std::string screen::clipboard_text() const {
    const std::lock_guard lock(mutex_);
    return clipboard_;
}

void screen::set_clipboard_text(const std::string &text) {
    const std::lock_guard lock(mutex_);
    clipboard_ = text;
}

std::uint64_t screen::inject(const input_event &event) {
    const std::lock_guard lock(mutex_);
    if (event.kind == input_event::type::moved) {
        const auto it = windows_.find(event.window);
        if (it != windows_.end()) {
            it->second.spec.x = static_cast<int>(event.x);
            it->second.spec.y = static_cast<int>(event.y);
        }
    }
    if (event.kind == input_event::type::mouse_down) {
        const auto it = windows_.find(event.window);
        // The focus events go in before the press. With 4 events numbered so far and the focus on
        // another window, focus_lost is 5, focus_gained 6 and the press 7, the number returned.
        if (it != windows_.end() && it->second.spec.kind != window_kind::popup)
            focus_locked(event.window);
    }
    return queue_locked(event);
}

std::uint64_t screen::focus_another_program() {
    const std::lock_guard lock(mutex_);
    // With no focus to lose, the last number given out is returned, so waiting on it waits for the
    // input already queued.
    if (!focus_) return queued_;
    input_event lost;
    lost.kind = input_event::type::focus_lost;
    lost.window = *focus_;
    focus_.reset();
    return queue_locked(lost);
}

std::uint64_t screen::resize_by_person(window_id id, int width, int height) {
    const std::lock_guard lock(mutex_);
    const auto it = windows_.find(id);
    if (it == windows_.end() || !it->second.spec.resizable) return queued_;
    window_spec &s = it->second.spec;
    // std::clamp needs each minimum to be no larger than its maximum. With widths limited to 200
    // to 400, a drag to 500 gives 400, and the event carries 400.
    s.width = std::clamp(width, s.min_width, s.max_width);
    s.height = std::clamp(height, s.min_height, s.max_height);
    input_event resized;
    resized.kind = input_event::type::resized;
    resized.window = id;
    resized.width = s.width;
    resized.height = s.height;
    return queue_locked(resized);
}

bool screen::wait_delivered(std::uint64_t number, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Events are delivered in number order, so a later number in delivered_ covers this one too.
    // On the thread that pumps, this would hold up the very delivery it waits for until the
    // timeout.
    return changed_.wait_for(lock, timeout, [&] { return delivered_ >= number; });
}

std::optional<window_id> screen::find(const std::string &title) const {
    const std::lock_guard lock(mutex_);
    std::optional<window_id> found;
    std::uint64_t newest = 0;
    for (const auto &[id, w] : windows_) {
        // Creation numbers start at 1, so the first match beats 0. The map runs by id, which need
        // not follow creation.
        if (w.spec.title == title && w.created > newest) {
            found = id;
            newest = w.created;
        }
    }
    return found;
}

std::optional<screen::window> screen::snapshot(window_id id) const {
    const std::lock_guard lock(mutex_);
    const auto it = windows_.find(id);
    if (it == windows_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> screen::titles() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::pair<std::uint64_t, std::string>> ordered;
    for (const auto &[id, w] : windows_) ordered.emplace_back(w.created, w.spec.title);
    // Creation numbers differ, so the titles themselves do not affect the order.
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> titles;
    for (auto &[created, title] : ordered) titles.push_back(std::move(title));
    return titles;
}

std::optional<window_id> screen::focused() const {
    const std::lock_guard lock(mutex_);
    return focus_;
}

}  // namespace platform::display::headless
