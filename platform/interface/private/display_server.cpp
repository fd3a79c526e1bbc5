// The display thread's side of the platform: the registry of windows, the queue of requests
// that other threads make of the display, and the backend that carries them out.
#include "platform/interface/private/display_server.h"

#include <algorithm>
#include <future>
#include <utility>

#include "platform/interface/private/input_router.h"

namespace platform {

// Other threads append requests under a mutex and wake the backend; the display thread takes the
// whole batch in step(), carries it out in order and then pumps input. Windows are held as shared
// links, so a link found here outlives its removal for as long as a caller keeps it. open() must
// have succeeded before step() or close() runs, since both use the backend unchecked. Where the
// backend and request mutexes are held together, the backend's is taken first.
display_server &display_server::instance() {
    static display_server *const server = new display_server;
    return *server;
}

std::shared_ptr<window_link> display_server::add_window(BWindow *window,
                                                        std::shared_ptr<message_queue> queue,
                                                        bool closable) {
    auto link = std::make_shared<window_link>();
    link->window = window;
    link->queue = std::move(queue);
    link->closable = closable;
    const std::lock_guard lock(windows_mutex_);
    // Ids start at 1, which leaves 0 free to mean no window, as in front. Counting and adding
    // under one lock keeps the list in id order.
    link->id = ++last_id_;
    windows_.push_back(link);
    return link;
}

void display_server::remove_window(display::window_id id) {
    const std::lock_guard lock(windows_mutex_);
    std::erase_if(windows_, [id](const auto &link) { return link->id == id; });
}

std::shared_ptr<window_link> display_server::find_window(display::window_id id) const {
    const std::lock_guard lock(windows_mutex_);
    for (const auto &link : windows_)
        if (link->id == id) return link;
    return nullptr;
}

std::vector<std::shared_ptr<window_link>> display_server::windows() const {
    const std::lock_guard lock(windows_mutex_);
    // Returns a copy, so the caller can walk it without the lock while windows come and go.
    return windows_;
}

bool display_server::blocked(display::window_id id) const {
    const std::lock_guard lock(windows_mutex_);
    // Only the modal window shown last is not blocked: an alert over a modal panel takes the
    // input, and the panel waits for it.
    const window_link *top = nullptr;
    for (const auto &link : windows_) {
        const std::uint64_t shown_at = link->modal_shown_at;
        // With a panel shown at 1 and an alert at 2, top ends as the alert, so the panel and the
        // ordinary windows are blocked. A window whose modal_shown_at is 0 is passed over, and if
        // that holds for all of them nothing is blocked.
        if (shown_at != 0 && (top == nullptr || shown_at > top->modal_shown_at)) top = link.get();
    }
    return top != nullptr && top->id != id;
}

void display_server::request(display_request request) {
    {
        const std::lock_guard lock(requests_mutex_);
        requests_.push_back(std::move(request));
    }
    // The requests mutex is released by now: wake() takes the backend mutex, and clipboard_text()
    // takes that one before the requests mutex, so holding both here could deadlock.
    wake();
}

void display_server::present(const std::shared_ptr<window_link> &link, const framebuffer &pixels) {
    {
        const std::lock_guard lock(link->present_mutex);
        link->flushed = pixels;
        // A window that flushes faster than the display runs has at most one present queued, and
        // the frames in between are overwritten unseen.
        if (link->present_queued) return;  // the queued request will show these pixels
        link->present_queued = true;
    }
    display_request r;
    r.type = display_request::kind::present;
    r.id = link->id;
    r.link = link;
    request(std::move(r));
}

bool display_server::open(std::string *error) {
    std::unique_ptr<display::backend> backend = display::make_backend();
    // A backend that fails to open is dropped here, before the server's state has changed.
    if (!backend->open(error)) return false;
    int width = 0;
    int height = 0;
    backend->screen_size(&width, &height);
    screen_width = width;
    screen_height = height;
    front = 0;
    modifiers = 0;
    release_keys();
    const std::lock_guard lock(backend_mutex_);
    // From here on wake() and clipboard_text() find a display, so the backend is published last,
    // already open.
    backend_ = std::move(backend);
    return true;
}

void display_server::carry_out(display_request &r) {
    // Read without the mutex, since only open() and close() replace the backend, and they run on
    // this same thread.
    display::backend &b = *backend_;
    using kind = display_request::kind;
    switch (r.type) {
        case kind::create:
            // A window the display cannot make is closed, as its close button would: nobody
            // could see it or answer it (an alert's Go() would wait for good).
            if (!b.create_window(r.id, r.spec)) {
                if (const std::shared_ptr<window_link> link = find_window(r.id))
                    link->queue->post_message(BMessage(B_QUIT_REQUESTED));
            }
            break;
        case kind::destroy:
            b.destroy_window(r.id);
            break;
        case kind::set_title:
            b.set_title(r.id, r.spec.title);
            break;
        case kind::set_limits:
            b.set_size_limits(r.id, r.spec.min_width, r.spec.max_width, r.spec.min_height,
                              r.spec.max_height);
            break;
        case kind::resize:
            b.resize_window(r.id, r.spec.width, r.spec.height);
            break;
        case kind::move:
            b.move_window(r.id, r.spec.x, r.spec.y);
            break;
        case kind::raise:
            b.raise_window(r.id);
            break;
        case kind::present: {
            const std::lock_guard lock(r.link->present_mutex);
            // Cleared under the mutex that guards the pixels, so the next flush queues a new
            // request, and no flush can change the pixels while the backend is given them.
            r.link->present_queued = false;
            const framebuffer &f = r.link->flushed;
            b.present(r.id, f.pixels.data(), f.width, f.height);
            break;
        }
        case kind::sync:
            break;
        case kind::get_clipboard:
            r.got_text(b.clipboard_text());
            break;
        case kind::set_clipboard:
            b.set_clipboard_text(r.text);
            break;
        case kind::set_cursor:
            b.set_cursor(r.id, r.cursor);
            break;
        case kind::set_full_screen:
            b.set_full_screen(r.id, r.full_screen);
            break;
    }
    // Requests run in queue order, so a sync's done tells its sender that everything queued before
    // it has been carried out.
    if (r.done) r.done();
}

void display_server::step(int timeout_ms) {
    std::vector<display_request> pending;
    {
        const std::lock_guard lock(requests_mutex_);
        // Swapping empties the queue and lets go of the mutex before any work starts, so carrying
        // out a request may queue others. Those wait for the next step.
        pending.swap(requests_);
    }
    for (display_request &r : pending) carry_out(r);
    input_router router(*this);
    backend_->pump(router, timeout_ms);
}

void display_server::close() {
    for (;;) {
        std::vector<display_request> pending;
        {
            const std::lock_guard lock(requests_mutex_);
            pending.swap(requests_);
        }
        // Carrying out a batch can bring new requests, so the queue must be found empty once
        // before the backend closes.
        if (pending.empty()) break;
        for (display_request &r : pending) carry_out(r);
    }
    backend_->close();
    // Declared outside the locked block so that the backend is destroyed at the end of the
    // function, with no mutex held.
    std::unique_ptr<display::backend> closing;
    {
        const std::lock_guard lock(backend_mutex_);
        closing = std::move(backend_);
    }
    // A clipboard read asked for as the display closed still gets its answer.
    const std::lock_guard lock(requests_mutex_);
    std::erase_if(requests_, [](display_request &r) {
        if (r.type != display_request::kind::get_clipboard) return false;
        r.got_text({});
        return true;
    });
}

std::string display_server::clipboard_text() {
    // Shared because std::function needs a callable it can copy, and a promise can only be moved.
    auto answer = std::make_shared<std::promise<std::string>>();
    std::future<std::string> text = answer->get_future();
    {
        // Queued only while a backend is there: close() answers what it finds left.
        const std::lock_guard lock(backend_mutex_);
        if (!backend_) return {};
        display_request r;
        r.type = display_request::kind::get_clipboard;
        r.got_text = [answer](const std::string &t) { answer->set_value(t); };
        const std::lock_guard requests_lock(requests_mutex_);
        requests_.push_back(std::move(r));
        // Calls the backend directly: the member wake() would lock backend_mutex_ a second time on
        // this thread.
        backend_->wake();
    }
    // Waits with both mutexes released, so the display thread can take the request or close.
    // Called on the display thread itself, this would wait for an answer that only that thread can
    // give.
    return text.get();
}

void display_server::set_clipboard_text(const std::string &text) {
    display_request r;
    r.type = display_request::kind::set_clipboard;
    r.text = text;
    request(std::move(r));
}

void display_server::wake() {
    const std::lock_guard lock(backend_mutex_);
    if (backend_) backend_->wake();
}

void display_server::key_went(std::int32_t key, bool down) {
    const std::lock_guard lock(keys_mutex_);
    // Erasing first keeps a key in the list once however often its key-down repeats, so a single
    // key-up removes it.
    std::erase(held_keys_, key);
    if (down) held_keys_.push_back(key);
}

void display_server::release_keys() {
    const std::lock_guard lock(keys_mutex_);
    held_keys_.clear();
}

bool display_server::key_held(std::int32_t key) const {
    const std::lock_guard lock(keys_mutex_);
    return std::ranges::find(held_keys_, key) != held_keys_.end();
}

void display_server::set_application_queue(std::shared_ptr<message_queue> queue) {
    const std::lock_guard lock(windows_mutex_);
    application_ = std::move(queue);
}

std::shared_ptr<message_queue> display_server::application_queue() const {
    const std::lock_guard lock(windows_mutex_);
    return application_;
}

}  // namespace platform
