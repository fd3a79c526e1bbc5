// BWindow: a looper with an OS window, a 32-bit framebuffer and a tree of views.
#include "platform/interface/window.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/app/message.h"
#include "platform/app/private/access.h"
#include "platform/interface/private/display_server.h"
#include "platform/interface/private/painter.h"
#include "platform/interface/private/view_state.h"
#include "platform/interface/private/view_tree.h"
#include "platform/interface/private/window_state.h"
#include "platform/interface/shortcut_key.h"
#include "platform/interface/view.h"

namespace platform {
namespace {

// Everything in this file that reaches the display goes through this one shared instance, from
// whichever window's thread is running.
display_server &server() { return display_server::instance(); }

// The window whose thread this is, once its loop has started; 0 on other threads.
thread_local display::window_id own_window = 0;

// Width and Height units (pixels minus one) to the display's pixels, within what it takes.
int to_display(float units) { return std::clamp(to_pixel(units) + 1, 1, 1 << 14); }

// Types without a case of their own, such as B_TITLED_WINDOW, B_DOCUMENT_WINDOW and
// B_UNTYPED_WINDOW, end up as titled windows.
display::window_kind kind_of(window_type type) {
    switch (type) {
        case B_MODAL_WINDOW:
            return display::window_kind::modal;
        case B_BORDERED_WINDOW:
            return display::window_kind::popup;
        default:
            return display::window_kind::titled;
    }
}

// Parents are pulsed before their children. A view without B_PULSE_NEEDED is only passed through,
// so views below it can still be pulsed.
void pulse_tree(BView *view) {
    if (view->Flags() & B_PULSE_NEEDED) view->Pulse();
    // The children are listed after the view's own Pulse(), so a child added by that hook is
    // pulsed in the same round and a removed one is not.
    const std::int32_t count = view->CountChildren();
    std::vector<BView *> children;
    for (std::int32_t i = 0; i < count; ++i) children.push_back(view->ChildAt(i));
    for (BView *child : children) pulse_tree(child);
}

// Depth first: a child is compared, then its whole subtree, before the next sibling. With
// duplicate names the first in that order wins. The starting view itself is never compared, so a
// search from the root cannot return the root.
BView *find_named(BView *view, const char *name) {
    for (std::int32_t i = 0; i < view->CountChildren(); ++i) {
        BView *child = view->ChildAt(i);
        if (std::strcmp(child->Name(), name) == 0) return child;
        if (BView *found = find_named(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// BWindow befriends access, which lets platform code reach the private state. The state comes back
// mutable even from a const window, because only the pointer to it is const there.
window_state &access::window(const BWindow &window) { return *window.window_; }

// Runs while BWindow::window_ is still null, so nothing here may call a BWindow method through
// self that reads the state, such as Bounds().
window_state::window_state(BWindow *self, BRect frame_asked, const char *title, window_type type,
                           std::uint32_t flags)
    : self(self), title(title != nullptr ? title : ""), type(type), flags(flags) {
    // Whole pixels from the start, so that the framebuffer and the bounds agree.
    const auto width = static_cast<float>(to_pixel(frame_asked.Width()));
    const auto height = static_cast<float>(to_pixel(frame_asked.Height()));
    frame = BRect(frame_asked.left, frame_asked.top, frame_asked.left + width,
                  frame_asked.top + height);
    // The root covers the whole content area and starts at (0, 0), so its coordinates are the
    // window's. The views a caller adds become its children.
    root = std::make_unique<BView>(BRect(0.0f, 0.0f, width, height), "", B_FOLLOW_ALL_SIDES,
                                   B_WILL_DRAW);
    access::view(*root).is_root = true;
    access::view(*root).window = self;
    // Width() is right minus left with both edges included, so the buffer needs one pixel more: a
    // frame with Width() 99 gets 100 columns.
    pixels.reset(static_cast<int>(width) + 1, static_cast<int>(height) + 1,
                 rgb_word(default_view_colour));
    // The link carries the window's id and what the display reports, such as the pointer's place
    // and buttons. It is given the looper's queue, so the BLooper part must be constructed before
    // this.
    link = server().add_window(self, access::looper(*self).queue, (flags & B_NOT_CLOSABLE) == 0);
}

// Defined here, where BView is a complete type, as deleting the root view needs.
window_state::~window_state() = default;

// Built afresh for each request from the present state. The owner is not filled in here;
// tell_display() adds it.
display::window_spec window_state::spec() const {
    display::window_spec s;
    s.title = title;
    s.x = to_pixel(frame.left);
    s.y = to_pixel(frame.top);
    // Taken from the framebuffer, not from the frame, so the size asked for is the size of the
    // pixels presented.
    s.width = pixels.width;
    s.height = pixels.height;
    // Full screen, the window takes the screen's size whatever its limits.
    s.min_width = full_screen ? 1 : to_display(min_width);
    // Limits are kept in Width() units and sent in pixels: a maximum of 299 goes out as 300.
    // to_display() also holds them between 1 and 16384.
    s.max_width = full_screen ? 1 << 14 : to_display(max_width);
    s.min_height = full_screen ? 1 : to_display(min_height);
    s.max_height = full_screen ? 1 << 14 : to_display(max_height);
    s.kind = kind_of(type);
    s.closable = (flags & B_NOT_CLOSABLE) == 0;
    // Either of the two resize flags is enough to make the whole window fixed, since
    // B_NOT_RESIZABLE holds both bits.
    s.resizable = (flags & B_NOT_RESIZABLE) == 0;
    return s;
}

// The request carries the full spec whatever its type, so the frame, title, limits or flags must
// be changed before the call, not after.
void window_state::tell_display(display_request::kind type, display::window_id owner) const {
    display_request r;
    r.type = type;
    r.id = link->id;
    r.spec = spec();
    r.spec.owner = owner;
    server().request(std::move(r));
}

// Shared by the program's own resizes and those the display reports. The wanted size is brought
// within the limits, unless the window is full screen, and then to whole pixels before it is
// compared with the frame.
void window_state::resize(float width, float height, bool from_person) {
    const float w = static_cast<float>(
        to_pixel(full_screen ? std::max(width, 0.0f) : std::clamp(width, min_width, max_width)));
    const float h = static_cast<float>(to_pixel(
        full_screen ? std::max(height, 0.0f) : std::clamp(height, min_height, max_height)));
    // The order matters: Bounds() reads the frame, so the frame changes before the root is laid
    // out. The reset framebuffer has lost its drawing, so every view has to draw again.
    if (w != frame.Width() || h != frame.Height()) {
        frame.right = frame.left + w;
        frame.bottom = frame.top + h;
        pixels.reset(static_cast<int>(w) + 1, static_cast<int>(h) + 1,
                     rgb_word(default_view_colour));
        view_tree::set_frame(root.get(), self->Bounds());
        invalidate_all();
    }
    // The display is told unless it reported this very size itself.
    if (shown && (!from_person || w != width || h != height))
        tell_display(display_request::kind::resize);
}

// Draws what is invalid, then presents if anything was drawn. With neither pending it does
// nothing, so calling it often costs little.
void window_state::update() {
    if (views_invalid) {
        // Cleared before drawing, not after, so that a Draw() hook that resizes the window, and so
        // calls invalidate_all(), leaves its request standing for the next update.
        views_invalid = false;
        view_tree::draw(root.get(), false);
    }
    if (drew) flush();
}

// For a hidden window the pixels are kept but not presented; Show() has everything drawn again
// later.
void window_state::flush() {
    drew = false;
    if (shown) server().present(link, pixels);
}

// Paints nothing itself. Both marks are needed: update() looks at views_invalid before it walks
// the tree at all.
void window_state::invalidate_all() {
    access::view(*root).needs_draw = true;
    views_invalid = true;
}

// Walks down from the root, one level a turn, and never returns null: a point outside all
// children, even outside the window, gives the root.
BView *window_state::view_at(BPoint where) const {
    BView *view = root.get();
    BPoint p = where;  // in the coordinates of view
    for (;;) {
        BView *hit = nullptr;
        const auto &children = access::view(*view).children;
        // Searched from the last child back, so where siblings overlap the later one gets the
        // input.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (access::view(**it).frame.Contains(p)) {
                hit = *it;
                break;
            }
        }
        if (hit == nullptr) return view;
        // Child frames are in the parent's coordinates, so the point is shifted at each level. A
        // point (50, 40) in a child at (30, 10) becomes (20, 30) for that child's own children.
        p = p - access::view(*hit).frame.LeftTop();
        view = hit;
    }
}

// A view about to go has to pass through here, or route() would later call a hook through a
// pointer to a deleted view.
void window_state::forget(BView *view) {
    if (focus == view) focus = nullptr;
    if (pressed == view) pressed = nullptr;
    if (default_button == view) default_button = nullptr;
}

void window_state::route(BMessage *message) {
    // Size and place reports skip the filter, because the window's frame has to follow the display
    // whatever the filter wants. Other messages end here when the filter returns true.
    const bool geometry = message->what == B_WINDOW_RESIZED || message->what == B_WINDOW_MOVED;
    if (!geometry && input_filter && input_filter(message)) return;
    switch (message->what) {
        case B_MOUSE_DOWN: {
            BView *target = view_at(message->where);
            // Set before the hook runs. Until the button is released, moves and the release go to
            // this view even when the pointer has left it, which is what makes dragging work.
            pressed = target;
            target->MouseDown(target->ConvertFromWindow(message->where));
            break;
        }
        case B_MOUSE_UP: {
            BView *target = pressed != nullptr ? pressed : view_at(message->where);
            // Cleared before the hook, so that a MouseUp() which runs further window code finds no
            // press still in progress.
            pressed = nullptr;
            target->MouseUp(target->ConvertFromWindow(message->where));
            break;
        }
        case B_MOUSE_MOVED: {
            BView *target =
                message->buttons != 0 && pressed != nullptr ? pressed : view_at(message->where);
            target->MouseMoved(target->ConvertFromWindow(message->where), message->buttons);
            break;
        }
        case B_KEY_UP:
            (focus != nullptr ? focus : root.get())->KeyUp(message->key, message->modifiers);
            break;
        case B_KEY_DOWN:
            // Shortcuts come before the focused view, and the first match ends the search, so a
            // second shortcut on the same key and modifiers never fires. The entry keeps its
            // message for the next press.
            for (const shortcut &s : shortcuts) {
                if (is_shortcut(message->key, message->modifiers, s.key, s.modifiers)) {
                    s.target->post_message(*s.message);
                    return;
                }
            }
            // Without a focus the window's own keys (Tab, Enter) still work.
            (focus != nullptr ? focus : root.get())->KeyDown(message->key, message->modifiers);
            break;
        case B_MOUSE_WHEEL_CHANGED: {
            // The view under the pointer hears it, as a message of its own, at a point of its own.
            BView *target = view_at(message->where);
            message->where = target->ConvertFromWindow(message->where);
            target->MessageReceived(message);
            break;
        }
        case B_WINDOW_RESIZED:
            // Marked as coming from the person. If the limits change the size, say a reported 50
            // against a minimum of 100, resize() sends 100 back to the display.
            resize(message->width, message->height, true);
            break;
        case B_WINDOW_MOVED:
            // The display knows already; only the window's idea of its place changes.
            frame = frame.OffsetByCopy(message->where.x - frame.left, message->where.y - frame.top);
            break;
        default:
            break;
    }
    // Done after the hook, which may have changed the view's cursor or the views under the
    // pointer.
    if (message->what == B_MOUSE_DOWN || message->what == B_MOUSE_UP ||
        message->what == B_MOUSE_MOVED)
        update_cursor();
}

// During a drag the pressed view decides the shape, otherwise the view under the last reported
// pointer position. A request goes out only when the shape differs from the last one sent.
void window_state::update_cursor() {
    BView *over = link->buttons != 0 && pressed != nullptr
                      ? pressed
                      : view_at(BPoint(link->mouse_x, link->mouse_y));
    const BCursorID shape = access::view(*over).cursor;
    if (shape == cursor || !shown) return;
    cursor = shape;
    display_request r;
    r.type = display_request::kind::set_cursor;
    r.id = link->id;
    r.cursor = shape;
    server().request(std::move(r));
}

// While on, resize() and spec() ignore the size limits. If the window is hidden, only the state
// changes here and Show() passes it on.
void window_state::set_full_screen(bool on) {
    if (on == full_screen) return;
    if (on) {
        windowed = frame;
        full_screen = true;
        // The screen's top-left corner; its size comes from the display, as a resize.
        frame = frame.OffsetByCopy(-frame.left, -frame.top);
        if (shown) {
            // The limits are lifted before the window is asked to cover the screen, and on the way
            // back they are restored only after it is asked to leave, so they do not stand in the
            // way of the full size.
            tell_display(display_request::kind::set_limits);
            tell_full_screen();
        }
        return;
    }
    // Cleared first, because the resize() and spec() calls below read it to decide whether the
    // limits apply again.
    full_screen = false;
    frame = frame.OffsetByCopy(windowed.left - frame.left, windowed.top - frame.top);
    // A hidden window has no display to report the old size back, so it is restored here directly.
    if (!shown) {
        resize(windowed.Width(), windowed.Height(), false);
        return;
    }
    // The display gives the window back its place and size (a window manager remembers them,
    // and knows its frame, which a move asked for at once could miss), and reports the size.
    tell_full_screen();
    tell_display(display_request::kind::set_limits);
}

void window_state::tell_full_screen() const {
    display_request r;
    r.type = display_request::kind::set_full_screen;
    r.id = link->id;
    r.full_screen = full_screen;
    server().request(std::move(r));
}

// Runs on the window's own thread, so the thread-local id lets a modal window opened from this
// thread find its owner. The first drawing happens here too.
void window_state::loop_started() {
    own_window = link->id;
    invalidate_all();
    update();
}

std::optional<message_queue::clock::time_point> window_state::next_deadline() {
    // Read once, so that the whole decision rests on one value even if SetPulseRate() is called
    // meanwhile.
    const bigtime_t rate = pulse_rate;
    if (rate <= 0) {
        // Forgetting the old rate makes a later return to the same rate start a full new period
        // rather than reuse a past deadline.
        scheduled_rate_ = 0;
        return std::nullopt;
    }
    // A changed rate counts from now; an unchanged one keeps the deadline already set, so being
    // asked again after each message does not put the pulse off.
    if (rate != scheduled_rate_) {
        scheduled_rate_ = rate;
        next_pulse_ = message_queue::clock::now() + std::chrono::microseconds(rate);
    }
    return next_pulse_;
}

void window_state::deadline_reached() {
    BMessage pulse(B_PULSE);
    self->DispatchMessage(&pulse);
    const auto now = message_queue::clock::now();
    // Steps from the planned time, not from now, so small delays do not add up. With a 100 ms
    // period and a pulse due at 1000, finishing at 1030 gives 1100; finishing at 1250 skips the
    // missed ones and gives 1350.
    next_pulse_ += std::chrono::microseconds(scheduled_rate_);
    if (next_pulse_ <= now) next_pulse_ = now + std::chrono::microseconds(scheduled_rate_);
}

void window_state::entry_handled() { update(); }

}  // namespace platform

using platform::access;
using platform::display_request;
using platform::window_state;

BWindow::BWindow(BRect frame, const char *title, window_type type, std::uint32_t flags,
                 std::uint32_t)
    : BLooper(title), window_(nullptr) {
    // The window starts hidden. The looper gets its hooks only once the state is complete, as the
    // loop calls them for drawing and pulses.
    window_ = new window_state(this, frame, title, type, flags);
    access::looper(*this).hooks = window_;
}

BWindow::~BWindow() {
    window_->root.reset();  // deletes the views, which still find their window
    if (window_->shown) window_->tell_display(display_request::kind::destroy);
    // Uses the link, so it comes before the state is deleted; the hooks are cleared first for the
    // same reason, as they point at that state.
    platform::server().remove_window(window_->link->id);
    access::looper(*this).hooks = nullptr;
    delete window_;
}

void BWindow::Show() {
    window_state &w = *window_;
    if (w.shown) return;
    // Set before the requests and before Run(), because flush() and update_cursor() send nothing
    // while it is false.
    w.shown = true;
    const bool modal = w.type == B_MODAL_WINDOW;
    // A rising order for modal windows; 0 stands for a window that is not modal or is hidden.
    w.link->modal_shown_at = modal ? platform::server().next_modal_order() : 0;
    // A modal window belongs to the window the person was using when it opened or, with none in
    // front yet (one just shown, one just hidden), to the window whose thread opens it.
    platform::display::window_id owner = modal ? platform::server().front.load() : 0;
    if (modal && owner == 0) owner = platform::own_window;
    // A window is never named as its own owner; 0 means none.
    w.tell_display(display_request::kind::create, owner != w.link->id ? owner : 0);
    // A new OS window shows the arrow and is not full screen.
    w.cursor = B_CURSOR_ID_SYSTEM_DEFAULT;
    if (w.full_screen) w.tell_full_screen();
    if (!access::looper(*this).started) {
        w.link->has_thread = true;
        Run();
        return;
    }
    // The thread runs already (the window was hidden): it draws everything again.
    access::looper(*this).queue->post_task([this] { window_->invalidate_all(); });
}

void BWindow::Hide() {
    window_state &w = *window_;
    if (!w.shown) return;
    w.shown = false;
    w.link->modal_shown_at = 0;
    // A hidden window is in front no more, even before the display says so.
    platform::display::window_id was = w.link->id;
    // Clears front only if it is still this window. The id is in a local because a failed exchange
    // overwrites it with the current value.
    platform::server().front.compare_exchange_strong(was, 0);
    w.tell_display(display_request::kind::destroy);
}

bool BWindow::IsHidden() const { return !window_->shown; }

// The tree calls go to the root, so callers count and index only the top views and never meet the
// root itself.
void BWindow::AddChild(BView *child, BView *before) { window_->root->AddChild(child, before); }
bool BWindow::RemoveChild(BView *child) { return window_->root->RemoveChild(child); }
std::int32_t BWindow::CountChildren() const { return window_->root->CountChildren(); }
BView *BWindow::ChildAt(std::int32_t index) const { return window_->root->ChildAt(index); }

BView *BWindow::FindView(const char *name) const {
    return name != nullptr ? platform::find_named(window_->root.get(), name) : nullptr;
}

BRect BWindow::Bounds() const {
    return {0.0f, 0.0f, window_->frame.Width(), window_->frame.Height()};
}
BRect BWindow::Frame() const { return window_->frame; }
const char *BWindow::Title() const { return window_->title.c_str(); }

void BWindow::SetTitle(const char *title) {
    window_state &w = *window_;
    // Kept even while hidden; the create request of the next Show() carries it.
    w.title = title != nullptr ? title : "";
    if (w.shown) w.tell_display(display_request::kind::set_title);
}

window_type BWindow::Type() const { return window_->type; }
std::uint32_t BWindow::Flags() const { return window_->flags; }

void BWindow::SetSizeLimits(float min_width, float max_width, float min_height, float max_height) {
    window_state &w = *window_;
    w.min_width = min_width;
    // A maximum below the minimum is raised to it: limits of 200 and 100 become 200 and 200.
    // std::clamp requires this order in resize().
    w.max_width = std::max(min_width, max_width);
    w.min_height = min_height;
    w.max_height = std::max(min_height, max_height);
    // Sent before any resize, so the display knows the new limits when the new size arrives.
    if (w.shown) w.tell_display(display_request::kind::set_limits);
    // A window outside its new limits is brought within them.
    const BRect b = Bounds();
    if (std::clamp(b.Width(), w.min_width, w.max_width) != b.Width() ||
        std::clamp(b.Height(), w.min_height, w.max_height) != b.Height())
        w.resize(b.Width(), b.Height(), false);
}

void BWindow::GetSizeLimits(float *min_width, float *max_width, float *min_height,
                            float *max_height) const {
    if (min_width != nullptr) *min_width = window_->min_width;
    if (max_width != nullptr) *max_width = window_->max_width;
    if (min_height != nullptr) *min_height = window_->min_height;
    if (max_height != nullptr) *max_height = window_->max_height;
}

void BWindow::ResizeTo(float width, float height) { window_->resize(width, height, false); }

// Shifts the frame by the difference, which keeps its size. Frame() gives the new place at once,
// without waiting for the display.
void BWindow::MoveTo(BPoint screen_left_top) {
    window_state &w = *window_;
    w.frame =
        w.frame.OffsetByCopy(screen_left_top.x - w.frame.left, screen_left_top.y - w.frame.top);
    if (w.shown) w.tell_display(display_request::kind::move);
}

void BWindow::AddShortcut(std::int32_t key, std::uint32_t modifiers, BMessage *message,
                          BLooper *target) {
    // The entry holds the target's queue, not the looper, so posting does not touch a looper that
    // may be gone.
    window_->shortcuts.push_back({key, modifiers, std::unique_ptr<BMessage>(message),
                                  access::looper(target != nullptr ? *target : *this).queue});
}

void BWindow::SetFullScreen(bool full_screen) { window_->set_full_screen(full_screen); }
bool BWindow::IsFullScreen() const { return window_->full_screen; }

void BWindow::SetPulseRate(bigtime_t microseconds) {
    // A negative rate counts as 0. The rate is stored before the wake, or the loop could look
    // again and find the old one.
    window_->pulse_rate = std::max<bigtime_t>(microseconds, 0);
    access::looper(*this).queue->wake();  // the loop looks at its deadline again
}

bigtime_t BWindow::PulseRate() const { return window_->pulse_rate; }

bool BWindow::IsFront() const { return platform::server().front == window_->link->id; }
bool BWindow::IsActive() const { return IsFront(); }

void BWindow::Activate(bool active) {
    window_state &w = *window_;
    platform::display_server &d = platform::server();
    if (!active) {
        platform::display::window_id was = w.link->id;
        d.front.compare_exchange_strong(was, 0);
        return;
    }
    d.front = w.link->id;
    if (w.shown) w.tell_display(display_request::kind::raise);
}

void BWindow::UpdateIfNeeded() { window_->update(); }

// The frame is the content area on the screen: with its corner at (200, 100), the window point (5,
// 7) is (205, 107).
BPoint BWindow::ConvertToScreen(BPoint window_point) const {
    return window_point + window_->frame.LeftTop();
}

BPoint BWindow::ConvertFromScreen(BPoint screen_point) const {
    return screen_point - window_->frame.LeftTop();
}

void BWindow::Quit() {
    // Hiding takes the window off the screen and out of front at once, and leaves shown false, so
    // the destructor does not send a second destroy.
    if (window_->shown) Hide();
    BLooper::Quit();
}

void BWindow::DispatchMessage(BMessage *message) {
    switch (message->what) {
        case B_QUIT_REQUESTED:
            // A subclass that returns false from QuitRequested() keeps the window open.
            if (QuitRequested()) Quit();
            break;
        case B_PULSE:
            platform::pulse_tree(window_->root.get());
            ++window_->link->pulses;
            break;
        case B_MOUSE_DOWN:
        case B_MOUSE_UP:
        case B_MOUSE_MOVED:
        case B_KEY_DOWN:
        case B_KEY_UP:
        case B_MOUSE_WHEEL_CHANGED:
        case B_WINDOW_RESIZED:
        case B_WINDOW_MOVED:
        // route() has no case for this one: it only offers the message to the input filter.
        case B_WINDOW_ACTIVATED:
            window_->route(message);
            break;
        default:
            MessageReceived(message);
            break;
    }
}

void BWindow::MessageReceived(BMessage *message) { BLooper::MessageReceived(message); }
bool BWindow::QuitRequested() { return true; }
BView *BWindow::CurrentFocus() const { return window_->focus; }
