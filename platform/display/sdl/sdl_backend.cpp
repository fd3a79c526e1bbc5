// The display backend over SDL2: an OS window, renderer and texture each, SDL's events as input.
#include "platform/display/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/display/input_codes.h"
#include "platform/unicode/utf8.h"

namespace platform::display {
namespace {

// What shows around the pixels when the OS window is larger than the framebuffer.
constexpr std::uint8_t fill_grey = 216;

struct os_window {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    int texture_width = 0;
    int texture_height = 0;
    // The size the core knows of, from its own requests or from the last resize reported to
    // it; SDL's echo of a requested size is not a resize by the person.
    int width = 0;
    int height = 0;
    bool texture_failure_reported = false;
    BCursorID cursor = B_CURSOR_ID_SYSTEM_DEFAULT;  // the pointer's shape over it
};

// The hands the desktop's cursors lack (SDL's own hand points a finger): 16 x 16, X black,
// . white, space clear, the hot spot in the middle.
constexpr int hand_size = 16;
constexpr const char *open_hand[hand_size] = {
    "       XX       ", "   XX X..XXX    ", "  X..XX..X..X   ", "  X..XX..X..X X ",
    "   X..X..X..XX.X", "   X..X..X..X..X", " XX X.......X..X", "X..XX..........X",
    "X...X.........X ", " X............X ", "  X...........X ", "  X..........X  ",
    "   X.........X  ", "    X.......X   ", "     X......X   ", "     X......X   ",
};
constexpr const char *closed_hand[hand_size] = {
    "                ", "                ", "                ", "    XX XX XX    ",
    "   X..X..X..XX  ", "   X........X.X ", "    X.........X ", "   XX.........X ",
    "  X...........X ", "  X...........X ", "  X..........X  ", "   X.........X  ",
    "    X.......X   ", "     X......X   ", "     X......X   ", "                ",
};

SDL_Cursor *drawn_cursor(const char *const (&rows)[hand_size]) {
    Uint8 data[hand_size * hand_size / 8] = {};
    Uint8 mask[hand_size * hand_size / 8] = {};
    for (int y = 0; y < hand_size; ++y) {
        for (int x = 0; x < hand_size; ++x) {
            const int byte = (y * hand_size + x) / 8;
            const auto bit = static_cast<Uint8>(0x80 >> (x % 8));
            if (rows[y][x] != ' ') mask[byte] |= bit;
            if (rows[y][x] == 'X') data[byte] |= bit;
        }
    }
    return SDL_CreateCursor(data, mask, hand_size, hand_size, hand_size / 2, hand_size / 2);
}

SDL_Cursor *make_cursor(BCursorID shape) {
    switch (shape) {
        case B_CURSOR_ID_GRAB:
            return drawn_cursor(open_hand);
        case B_CURSOR_ID_GRABBING:
            return drawn_cursor(closed_hand);
        case B_CURSOR_ID_CROSS_HAIR:
            return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
        case B_CURSOR_ID_SYSTEM_DEFAULT:
            break;
    }
    return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
}

std::uint32_t translate_modifiers(Uint16 mod) {
    std::uint32_t result = 0;
    if (mod & KMOD_SHIFT) result |= B_SHIFT_KEY;
    if (mod & KMOD_ALT) result |= B_COMMAND_KEY;
    if (mod & KMOD_CTRL) result |= B_CONTROL_KEY;
    return result;
}

std::uint32_t button_bit(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return B_PRIMARY_MOUSE_BUTTON;
        case SDL_BUTTON_RIGHT:
            return B_SECONDARY_MOUSE_BUTTON;
        case SDL_BUTTON_MIDDLE:
            return B_TERTIARY_MOUSE_BUTTON;
        default:
            return 0;
    }
}

std::uint32_t buttons_from_state(Uint32 state) {
    std::uint32_t result = 0;
    if (state & SDL_BUTTON_LMASK) result |= B_PRIMARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_RMASK) result |= B_SECONDARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_MMASK) result |= B_TERTIARY_MOUSE_BUTTON;
    return result;
}

// Keys that have no text of their own; printable characters come from SDL_TEXTINPUT, which
// knows the keyboard layout and the shift state.
std::int32_t key_character(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_ESCAPE:
            return B_ESCAPE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return B_ENTER;
        case SDLK_BACKSPACE:
            return B_BACKSPACE;
        case SDLK_LEFT:
            return B_LEFT_ARROW;
        case SDLK_RIGHT:
            return B_RIGHT_ARROW;
        case SDLK_UP:
            return B_UP_ARROW;
        case SDLK_DOWN:
            return B_DOWN_ARROW;
        case SDLK_TAB:
            return B_TAB;
        case SDLK_DELETE:
            return B_DELETE;
        case SDLK_HOME:
            return B_HOME;
        case SDLK_END:
            return B_END;
        case SDLK_PAGEUP:
            return B_PAGE_UP;
        case SDLK_PAGEDOWN:
            return B_PAGE_DOWN;
        default:
            break;
    }
    // SDL numbers F1 to F12 in a row.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return B_F1_KEY + static_cast<std::int32_t>(sym - SDLK_F1);
    return 0;
}

// A letter typed with Ctrl (Ctrl+C, ...), which brings no text input of its own.
std::int32_t control_letter(const SDL_Keysym &key) {
    if (!(key.mod & KMOD_CTRL) || key.sym < SDLK_a || key.sym > SDLK_z) return 0;
    return static_cast<std::int32_t>(key.sym);
}

// Takes the close button off a window that cannot be closed, where the window manager allows
// it: on X11 through the Motif hints, which the usual window managers honour. Elsewhere the
// button stays and a press on it does nothing.
void remove_close_button(SDL_Window *window, bool resizable) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // Flags, functions, decorations, input mode, status. The functions are named one by one,
    // every one but closing, since not every window manager reads "all but these"; the
    // decorations are all there, as SDL asked for a bordered window.
    constexpr long functions_given = 1, decorations_given = 2, all_decorations = 1;
    constexpr long resize = 2, move = 4, minimize = 8, maximize = 16;
    long hints[5] = {functions_given | decorations_given,
                     move | minimize | (resizable ? resize | maximize : 0), all_decorations, 0, 0};
    Display *display = info.info.x11.display;
    const Atom motif_hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, info.info.x11.window, motif_hints, motif_hints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(hints), 5);
#else
    (void)window;
    (void)resizable;
#endif
}

// Tells the window manager the limits of a person's resizes, on X11 in the window's own size
// hints, and true; false elsewhere. SDL's calls for the limits also ask for the size and place
// SDL last heard of: while the window manager is still carrying out a change, such as giving a
// window back its size after full screen on a loaded machine, that request undoes it. The
// platform core brings a window within new limits itself.
bool set_x_size_limits(SDL_Window *window, int min_width, int max_width, int min_height,
                       int max_height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XSizeHints *const hints = XAllocSizeHints();
    if (hints == nullptr) return false;
    Display *display = info.info.x11.display;
    const Window x_window = info.info.x11.window;
    // The other hints (the place the window asked for) stay as SDL set them.
    long supplied = 0;
    if (!XGetWMNormalHints(display, x_window, hints, &supplied)) hints->flags = 0;
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = min_width;
    hints->min_height = min_height;
    hints->max_width = max_width;
    hints->max_height = max_height;
    XSetWMNormalHints(display, x_window, hints);
    XFree(hints);
    XFlush(display);
    return true;
#else
    (void)window;
    (void)min_width;
    (void)max_width;
    (void)min_height;
    (void)max_height;
    return false;
#endif
}

// Why SDL found no display, for a person: on X11 a DISPLAY that no server answers is named,
// where SDL would only say that X11 is not available.
std::string open_failure(const std::string &sdl_reason) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const bool x11_only = (driver == nullptr || std::string(driver) == "x11") &&
                          (wayland == nullptr || *wayland == '\0');
    if (x11_only) {
        const char *name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0') return "DISPLAY is not set";
        if (Display *display = XOpenDisplay(name)) {
            XCloseDisplay(display);
        } else {
            return std::string("no X server answers at display ") + name;
        }
    }
#endif
    return sdl_reason;
}

void report(const char *what) { std::fprintf(stderr, "kestrova: %s: %s\n", what, SDL_GetError()); }

class sdl_backend final : public backend {
  public:
    sdl_backend() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~sdl_backend() override {
        close();
        if (wake_fd_ >= 0) ::close(wake_fd_);
    }

    bool open(std::string *error) override {
        if (open_) return true;
        // Plain hints give way to the same names set in the environment, so a person (or a
        // test) can still choose another renderer.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // The software renderer draws into the window's surface; SDL would otherwise put that
        // surface on an OpenGL texture, loading Mesa and its threads to copy pixels.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
        // Without this SDL turns SIGINT and SIGTERM into SDL_QUIT, and the program would no
        // longer stop on them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Only a desktop display will do: without one SDL falls back to drawing off screen and
        // the program would run where nobody sees it. SDL_VIDEODRIVER in the environment wins.
        const char *wayland = std::getenv("WAYLAND_DISPLAY");
        const bool has_wayland = wayland != nullptr && *wayland != '\0';
        SDL_SetHint(SDL_HINT_VIDEODRIVER, has_wayland ? "x11,wayland" : "x11");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            if (error) *error = open_failure(reason("SDL could not start its video subsystem"));
            return false;
        }
        modifiers_ = translate_modifiers(static_cast<Uint16>(SDL_GetModState()));
        buttons_ = 0;
        drag_window_.reset();
        capturing_ = false;
        {
            std::lock_guard lock(wake_mutex_);
            wake_pending_ = false;
        }
        open_ = true;
        return true;
    }

    void close() override {
        if (!open_) return;
        for (auto &[id, win] : windows_) release(win);
        windows_.clear();
        for (auto &[shape, cursor] : cursors_) SDL_FreeCursor(cursor);
        cursors_.clear();
        keys_.clear();
        text_key_.reset();
        by_sdl_id_.clear();
        drag_window_.reset();
        capturing_ = false;
        SDL_Quit();
        x_display_ = nullptr;
        x_looked_up_ = false;
        open_ = false;
    }

    bool create_window(window_id id, const window_spec &spec) override {
        assert(open_ && "create_window before open");
        assert(!windows_.contains(id) && "a window id is created once");
        // Shown once its hints are set, so that the window manager reads them as it maps it.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        switch (spec.kind) {
            case window_kind::titled:
                if (spec.resizable) flags |= SDL_WINDOW_RESIZABLE;
                break;
            case window_kind::modal:
                break;
            case window_kind::popup:
                flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR |
                         SDL_WINDOW_ALWAYS_ON_TOP;
                break;
        }
        os_window win;
        win.width = std::max(1, spec.width);
        win.height = std::max(1, spec.height);
        win.window =
            SDL_CreateWindow(spec.title.c_str(), spec.x, spec.y, win.width, win.height, flags);
        if (!win.window) {
            report("cannot create a window");
            return false;
        }
        if (!spec.closable && spec.kind != window_kind::popup)
            remove_close_button(win.window, spec.resizable);
        SDL_ShowWindow(win.window);
        win.renderer = SDL_CreateRenderer(win.window, -1, 0);
        if (!win.renderer) {
            report("cannot draw in a window");
            SDL_DestroyWindow(win.window);
            return false;
        }
        // The window manager keeps a modal window above the window it belongs to.
        if (spec.kind == window_kind::modal && spec.owner != 0) {
            if (os_window *owner = find(spec.owner))
                SDL_SetWindowModalFor(win.window, owner->window);
        }
        // A window manager puts its frame, not the content, where the window asked to be.
        // Once SDL has read the frame's size (pumping queues the events, it drops none),
        // moving the window puts the content there.
        SDL_PumpEvents();
        int x = 0, y = 0;
        SDL_GetWindowPosition(win.window, &x, &y);
        if (x != spec.x || y != spec.y) SDL_SetWindowPosition(win.window, spec.x, spec.y);
        const Uint32 sdl_id = SDL_GetWindowID(win.window);
        auto &stored = windows_.emplace(id, win).first->second;
        by_sdl_id_.emplace(sdl_id, id);
        apply_size_limits(stored, spec.min_width, spec.max_width, spec.min_height, spec.max_height);
        redraw(stored);
        return true;
    }

    void destroy_window(window_id id) override {
        const auto it = windows_.find(id);
        if (it == windows_.end()) return;
        by_sdl_id_.erase(SDL_GetWindowID(it->second.window));
        release(it->second);
        windows_.erase(it);
        if (drag_window_ == id) end_drag();
    }

    void set_title(window_id id, const std::string &title) override {
        if (os_window *win = find(id)) SDL_SetWindowTitle(win->window, title.c_str());
    }

    void set_size_limits(window_id id, int min_width, int max_width, int min_height,
                         int max_height) override {
        if (os_window *win = find(id))
            apply_size_limits(*win, min_width, max_width, min_height, max_height);
    }

    void resize_window(window_id id, int width, int height) override {
        os_window *win = find(id);
        if (!win) return;
        win->width = std::max(1, width);
        win->height = std::max(1, height);
        SDL_SetWindowSize(win->window, win->width, win->height);
    }

    void move_window(window_id id, int x, int y) override {
        if (os_window *win = find(id)) SDL_SetWindowPosition(win->window, x, y);
    }

    void raise_window(window_id id) override {
        if (os_window *win = find(id)) SDL_RaiseWindow(win->window);
    }

    void present(window_id id, const std::uint32_t *pixels, int width, int height) override {
        os_window *win = find(id);
        if (!win || !pixels || width <= 0 || height <= 0) return;
        if (!win->texture || win->texture_width != width || win->texture_height != height) {
            if (win->texture) SDL_DestroyTexture(win->texture);
            win->texture_width = 0;
            win->texture_height = 0;
            win->texture = SDL_CreateTexture(win->renderer, SDL_PIXELFORMAT_XRGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
            if (!win->texture) {
                if (!win->texture_failure_reported) report("cannot show a window's pixels");
                win->texture_failure_reported = true;
                return;
            }
            SDL_SetTextureBlendMode(win->texture, SDL_BLENDMODE_NONE);
            win->texture_width = width;
            win->texture_height = height;
        }
        SDL_UpdateTexture(win->texture, nullptr, pixels, width * 4);
        redraw(*win);
    }

    void screen_size(int *width, int *height) override {
        SDL_Rect bounds{0, 0, 0, 0};
        if (!open_ || SDL_GetDisplayBounds(0, &bounds) != 0) bounds = SDL_Rect{0, 0, 0, 0};
        if (width) *width = bounds.w;
        if (height) *height = bounds.h;
    }

    void set_cursor(window_id id, BCursorID shape) override {
        os_window *win = find(id);
        if (!win) return;
        win->cursor = shape;
        // SDL has one pointer shape for all of its windows: it is the one of the window the
        // pointer is in (or that a drag holds), and changes as the pointer enters another.
        if (SDL_GetMouseFocus() == win->window || drag_window_ == id) show_cursor(*win);
    }

    void set_full_screen(window_id id, bool full_screen) override {
        os_window *win = find(id);
        if (!win) return;
        // The desktop's own size, without changing the screen's mode; the window manager
        // reports the new size, which reaches the core as a resize.
        if (SDL_SetWindowFullscreen(win->window, full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
            0)
            report(full_screen ? "cannot make a window full screen"
                               : "cannot end a window's full screen");
    }

    // Input and a wake() end the wait at once. The wait is our own, never SDL's: while SDL waits
    // for events it wakes itself by sending an X event to one of our windows over a second
    // connection, which can reach the server after that window was destroyed, and the X error
    // that follows ends the program. Here no other thread touches SDL or X: wake() only writes
    // wake_fd_.
    void pump(input_sink &sink, int timeout_ms) override {
        if (!open_) return;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
        SDL_Event event;
        while (!SDL_PollEvent(&event)) {
            if (take_wake()) return;
            if (std::chrono::steady_clock::now() >= deadline) return;
            wait_for_input(deadline);
        }
        // SDL_PollEvent stops at the end of the events already read, so a flood of input
        // cannot keep the display thread here.
        do {
            handle(event, sink);
        } while (SDL_PollEvent(&event));
    }

    void wake() override {
        {
            std::lock_guard lock(wake_mutex_);
            wake_pending_ = true;
        }
        wake_signal_.notify_one();
        if (wake_fd_ >= 0) {
            const std::uint64_t one = 1;
            // Only fails when the counter is already far from zero: a wake is pending anyway.
            [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
        }
    }

  private:
    static std::string reason(const char *fallback) {
        const char *text = SDL_GetError();
        return text && *text ? std::string(text) : std::string(fallback);
    }

    static void release(os_window &win) {
        if (win.texture) SDL_DestroyTexture(win.texture);
        if (win.renderer) SDL_DestroyRenderer(win.renderer);
        if (win.window) SDL_DestroyWindow(win.window);
        win = os_window{};
    }

    void show_cursor(const os_window &win) {
        SDL_Cursor *&cursor = cursors_[win.cursor];
        if (!cursor) cursor = make_cursor(win.cursor);
        if (!cursor) {
            report("cannot make the pointer's shape");
            return;
        }
        if (SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
    }

    bool take_wake() {
        std::lock_guard lock(wake_mutex_);
        const bool woken = wake_pending_;
        wake_pending_ = false;
        return woken;
    }

    // Sleeps until the X connection has something to read, a wake() arrives or the deadline
    // passes. Without the connection's descriptor it looks for input every input_slice.
    void wait_for_input(std::chrono::steady_clock::time_point deadline) {
        const auto now = std::chrono::steady_clock::now();
        Display *const display = x_display();
        if (display == nullptr || wake_fd_ < 0) {
            std::unique_lock lock(wake_mutex_);
            if (!wake_pending_)
                wake_signal_.wait_until(lock, std::min(deadline, now + input_slice));
            return;
        }
        // Events that Xlib read while waiting for the answer to a request wait in its queue,
        // not on the socket; XPending also sends what requests are still buffered.
        if (XPending(display) > 0) return;
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0) return;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t taken = ::read(wake_fd_, &count, sizeof count);
        }
    }

    // SDL's connection to the X server, shared by all windows and open until SDL_Quit; learnt
    // from the first window, since SDL tells it only through one. Null under another driver.
    Display *x_display() {
        if (x_looked_up_ || windows_.empty()) return x_display_;
        x_looked_up_ = true;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(windows_.begin()->second.window, &info) &&
            info.subsystem == SDL_SYSWM_X11)
            x_display_ = info.info.x11.display;
        return x_display_;
    }

    os_window *find(window_id id) {
        // Requests can still name a window that is gone: its last frame may have been queued
        // while it closed.
        const auto it = windows_.find(id);
        return it == windows_.end() ? nullptr : &it->second;
    }

    std::optional<window_id> from_sdl(Uint32 sdl_id) const {
        const auto it = by_sdl_id_.find(sdl_id);
        if (it == by_sdl_id_.end()) return std::nullopt;
        return it->second;
    }

    static void apply_size_limits(os_window &win, int min_width, int max_width, int min_height,
                                  int max_height) {
        min_width = std::max(1, min_width);
        min_height = std::max(1, min_height);
        max_width = std::max(min_width, max_width);
        max_height = std::max(min_height, max_height);
        // A window the person cannot resize keeps the fixed size SDL gives its hints.
        if ((SDL_GetWindowFlags(win.window) & SDL_WINDOW_RESIZABLE) &&
            set_x_size_limits(win.window, min_width, max_width, min_height, max_height))
            return;
        // SDL refuses a minimum above the current maximum and the reverse, so the maximum is
        // lifted out of the way first.
        SDL_SetWindowMaximumSize(win.window, std::max(max_width, 1 << 14),
                                 std::max(max_height, 1 << 14));
        SDL_SetWindowMinimumSize(win.window, min_width, min_height);
        SDL_SetWindowMaximumSize(win.window, max_width, max_height);
    }

    // Shows the texture at 1:1 in the top-left corner, grey around it.
    static void redraw(os_window &win) {
        SDL_SetRenderDrawColor(win.renderer, fill_grey, fill_grey, fill_grey, 255);
        SDL_RenderClear(win.renderer);
        if (win.texture) {
            const SDL_Rect target{0, 0, win.texture_width, win.texture_height};
            SDL_RenderCopy(win.renderer, win.texture, nullptr, &target);
        }
        SDL_RenderPresent(win.renderer);
    }

    void handle(const SDL_Event &event, input_sink &sink) {
        switch (event.type) {
            case SDL_WINDOWEVENT:
                handle_window_event(event.window, sink);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const std::uint32_t bit = button_bit(event.button.button);
                if (bit == 0) break;
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                const std::uint32_t before = buttons_;
                buttons_ = down ? buttons_ | bit : buttons_ & ~bit;
                if (down && before == 0) begin_drag(event.button.windowID);
                deliver_mouse(down ? input_event::type::mouse_down : input_event::type::mouse_up,
                              event.button.windowID, event.button.x, event.button.y,
                              event.button.clicks, sink);
                break;
            }
            case SDL_MOUSEMOTION:
                buttons_ = buttons_from_state(event.motion.state);
                deliver_mouse(input_event::type::mouse_moved, event.motion.windowID, event.motion.x,
                              event.motion.y, 1, sink);
                break;
            case SDL_MOUSEWHEEL:
                deliver_wheel(event.wheel, sink);
                break;
            case SDL_KEYDOWN:
                handle_key_down(event.key, sink);
                break;
            case SDL_KEYUP:
                handle_key_up(event.key, sink);
                break;
            case SDL_TEXTINPUT: {
                // The text of the key just pressed, which the key's release will name.
                const std::optional<pressed_key> from = text_key_;
                text_key_.reset();
                for (const char32_t code : utf8::characters(event.text.text)) {
                    const auto key = static_cast<std::int32_t>(code);
                    if (from) keys_[from->scancode] = key;
                    deliver_key(event.text.windowID, input_event::type::key_down, key,
                                from ? from->repeat : 0, sink);
                }
                break;
            }
            case SDL_DROPFILE:
                deliver_drop(event.drop.windowID, event.drop.file, sink);
                SDL_free(event.drop.file);
                break;
            case SDL_DROPTEXT:
                SDL_free(event.drop.file);
                break;
            default:
                break;
        }
    }

    void handle_window_event(const SDL_WindowEvent &event, input_sink &sink) {
        const std::optional<window_id> id = from_sdl(event.windowID);
        if (!id) return;
        os_window &win = windows_.at(*id);
        input_event out;
        out.window = *id;
        out.modifiers = modifiers_;
        out.buttons = buttons_;
        switch (event.event) {
            case SDL_WINDOWEVENT_EXPOSED:
                redraw(win);
                return;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                redraw(win);
                if (event.data1 == win.width && event.data2 == win.height) return;
                win.width = event.data1;
                win.height = event.data2;
                out.kind = input_event::type::resized;
                out.width = event.data1;
                out.height = event.data2;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                out.kind = input_event::type::close_requested;
                break;
            case SDL_WINDOWEVENT_ENTER:
                show_cursor(win);
                return;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (drag_window_ && !capturing_) capturing_ = SDL_CaptureMouse(SDL_TRUE) == 0;
                out.kind = input_event::type::focus_gained;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                out.kind = input_event::type::focus_lost;
                break;
            default:
                return;
        }
        sink.deliver(out);
    }

    // A drag belongs to the window it began in: X keeps sending its motion there (the
    // implicit grab), relative to that window. SDL, though, marks as captured the window with
    // the keyboard focus, which need not be the pressed one (a shift-click does not focus
    // under openbox, nothing does without a window manager), and clamps the pressed window's
    // motion to its edges, then drops it once it leaves. So the pressed window takes the
    // focus; SDL lets go of its capture when the focus moves during a drag, so the capture is
    // taken again when the focus arrives (see handle_window_event). Until then deliver_mouse
    // brings whatever SDL reports relative to another window back to the pressed one.
    void begin_drag(Uint32 sdl_window) {
        drag_window_ = from_sdl(sdl_window);
        if (!drag_window_) return;
        SDL_Window *pressed = windows_.at(*drag_window_).window;
        // Pop-up menus are no window manager's to focus.
        if (SDL_GetKeyboardFocus() != pressed &&
            !(SDL_GetWindowFlags(pressed) & SDL_WINDOW_POPUP_MENU))
            SDL_SetWindowInputFocus(pressed);
    }

    void end_drag() {
        drag_window_.reset();
        if (capturing_) SDL_CaptureMouse(SDL_FALSE);
        capturing_ = false;
    }

    void deliver_mouse(input_event::type kind, Uint32 sdl_window, int x, int y, int clicks,
                       input_sink &sink) {
        const std::optional<window_id> source = from_sdl(sdl_window);
        const std::optional<window_id> target = drag_window_ ? drag_window_ : source;
        if (buttons_ == 0) end_drag();
        if (!target) return;
        if (source != target) {
            // Reported relative to another window, or to none: go through the screen.
            int global_x = 0, global_y = 0;
            if (source) {
                SDL_GetWindowPosition(windows_.at(*source).window, &global_x, &global_y);
                global_x += x;
                global_y += y;
            } else {
                SDL_GetGlobalMouseState(&global_x, &global_y);
            }
            int left = 0, top = 0;
            SDL_GetWindowPosition(windows_.at(*target).window, &left, &top);
            x = global_x - left;
            y = global_y - top;
        }
        input_event out;
        out.kind = kind;
        out.window = *target;
        out.x = static_cast<float>(x);
        out.y = static_cast<float>(y);
        out.buttons = buttons_;
        out.modifiers = modifiers_;
        out.clicks = clicks;
        sink.deliver(out);
    }

    // Keys without text are handed on here; the others at their text input, which follows.
    // SDL flags the desktop's repeats of a held key; the count is ours.
    void handle_key_down(const SDL_KeyboardEvent &event, input_sink &sink) {
        modifiers_ = translate_modifiers(event.keysym.mod);
        const SDL_Scancode scancode = event.keysym.scancode;
        std::int32_t &repeat = repeats_[scancode];
        repeat = event.repeat != 0 ? repeat + 1 : 0;
        std::int32_t key = key_character(event.keysym.sym);
        if (key == 0) key = control_letter(event.keysym);
        if (key == 0) {
            text_key_ = pressed_key{scancode, repeat};
            return;
        }
        text_key_.reset();
        keys_[scancode] = key;
        deliver_key(event.windowID, input_event::type::key_down, key, repeat, sink);
    }

    // A key let go names what its press brought, whatever the modifiers are now.
    void handle_key_up(const SDL_KeyboardEvent &event, input_sink &sink) {
        modifiers_ = translate_modifiers(event.keysym.mod);
        repeats_.erase(event.keysym.scancode);
        const auto it = keys_.find(event.keysym.scancode);
        if (it == keys_.end()) return;
        const std::int32_t key = it->second;
        keys_.erase(it);
        deliver_key(event.windowID, input_event::type::key_up, key, 0, sink);
    }

    void deliver_key(Uint32 sdl_window, input_event::type kind, std::int32_t key,
                     std::int32_t repeat, input_sink &sink) {
        const std::optional<window_id> id = from_sdl(sdl_window);
        if (!id) return;
        input_event out;
        out.kind = kind;
        out.window = *id;
        out.key = key;
        out.repeat = repeat;
        out.buttons = buttons_;
        out.modifiers = modifiers_;
        sink.deliver(out);
    }

    // An event of that kind for the window, where the pointer is now, in its coordinates, with
    // the modifiers held.
    input_event at_pointer(window_id id, input_event::type kind) {
        int global_x = 0, global_y = 0, left = 0, top = 0;
        SDL_GetGlobalMouseState(&global_x, &global_y);
        SDL_GetWindowPosition(windows_.at(id).window, &left, &top);
        input_event out;
        out.kind = kind;
        out.window = id;
        out.x = static_cast<float>(global_x - left);
        out.y = static_cast<float>(global_y - top);
        out.modifiers = modifiers_;
        return out;
    }

    // The precise amounts, fractions of a notch from a touchpad, at the pointer as SDL saw it
    // when the wheel turned.
    void deliver_wheel(const SDL_MouseWheelEvent &wheel, input_sink &sink) {
        const std::optional<window_id> id = from_sdl(wheel.windowID);
        if (!id || (wheel.preciseX == 0.0f && wheel.preciseY == 0.0f)) return;
        input_event out;
        out.kind = input_event::type::wheel;
        out.window = *id;
        out.x = static_cast<float>(wheel.mouseX);
        out.y = static_cast<float>(wheel.mouseY);
        out.buttons = buttons_;
        out.modifiers = modifiers_;
        // SDL counts notches away from the person and to the right as positive; in its flipped
        // mode (the desktop's natural scrolling) it has turned both, which is undone here.
        const float flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.wheel = -flip * wheel.preciseY;
        out.wheel_x = flip * wheel.preciseX;
        sink.deliver(out);
    }

    // A drop names no place; the pointer, which let the file go, is there.
    void deliver_drop(Uint32 sdl_window, const char *path, input_sink &sink) {
        const std::optional<window_id> id = from_sdl(sdl_window);
        if (!id || path == nullptr) return;
        input_event out = at_pointer(*id, input_event::type::file_dropped);
        out.text = path;
        sink.deliver(out);
    }

    std::string clipboard_text() override {
        if (!open_ || !SDL_HasClipboardText()) return {};
        char *text = SDL_GetClipboardText();
        std::string result = text != nullptr ? text : "";
        SDL_free(text);
        return result;
    }

    void set_clipboard_text(const std::string &text) override {
        if (open_ && SDL_SetClipboardText(text.c_str()) != 0) report("cannot set the clipboard");
    }

    bool open_ = false;
    std::unordered_map<window_id, os_window> windows_;
    std::unordered_map<Uint32, window_id> by_sdl_id_;
    std::uint32_t buttons_ = 0;             // held, as the events read so far tell
    std::uint32_t modifiers_ = 0;           // from the key events read so far, in their order
    std::optional<window_id> drag_window_;  // where the buttons held went down
    bool capturing_ = false;                // SDL_CaptureMouse taken for the drag

    // A key whose press brings text: its text input follows its key down.
    struct pressed_key {
        SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
        std::int32_t repeat = 0;
    };
    std::optional<pressed_key> text_key_;            // pressed, its text not yet read
    std::unordered_map<int, std::int32_t> keys_;     // held keys: scancode -> key handed on
    std::unordered_map<int, std::int32_t> repeats_;  // held keys: scancode -> repeats so far
    std::unordered_map<int, SDL_Cursor *> cursors_;  // shapes made so far, by BCursorID

    Display *x_display_ = nullptr;
    bool x_looked_up_ = false;

    // How often a waiting pump() looks for input when it cannot wait on the X connection.
    static constexpr std::chrono::milliseconds input_slice{4};
    // Set by wake() from any thread, taken by pump(). wake_fd_ ends a poll() in progress.
    std::mutex wake_mutex_;
    std::condition_variable wake_signal_;
    bool wake_pending_ = false;
    const int wake_fd_;
};

}  // namespace

std::unique_ptr<backend> make_sdl_backend() { return std::make_unique<sdl_backend>(); }

}  // namespace platform::display
