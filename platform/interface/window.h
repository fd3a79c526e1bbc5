// BWindow: a looper with an OS window, a 32-bit framebuffer and a tree of views.
#pragma once

#include <cstdint>

#include "platform/app/looper.h"
#include "platform/interface/geometry.h"

class BView;

namespace platform {
struct access;
struct window_state;
}  // namespace platform

enum window_type : std::int32_t {
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,  // no decoration; pop-up menus use it
};

// Window flags.
inline constexpr std::uint32_t B_NOT_MOVABLE = 0x00000001;
inline constexpr std::uint32_t B_NOT_CLOSABLE = 0x00000020;
inline constexpr std::uint32_t B_NOT_ZOOMABLE = 0x00000040;
inline constexpr std::uint32_t B_NOT_MINIMIZABLE = 0x00004000;
inline constexpr std::uint32_t B_NOT_H_RESIZABLE = 0x00000002;
inline constexpr std::uint32_t B_NOT_V_RESIZABLE = 0x00000004;
inline constexpr std::uint32_t B_NOT_RESIZABLE = B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE;
inline constexpr std::uint32_t B_WILL_ACCEPT_FIRST_CLICK = 0x00000010;
inline constexpr std::uint32_t B_AVOID_FOCUS = 0x00002000;

inline constexpr std::uint32_t B_CURRENT_WORKSPACE = 0;
inline constexpr std::uint32_t B_ALL_WORKSPACES = 0xffffffff;

// A window is hidden and has no thread until Show(). Its frame is the content area in screen
// coordinates; Bounds() is (0, 0, Width, Height) of that area. Input, resizes, pulses and quit
// requests all reach it as messages on its own thread; each handled message, and Flush(), hands
// the framebuffer to the display.
class BWindow : public BLooper {
  public:
    BWindow(BRect frame, const char *title, window_type type, std::uint32_t flags,
            std::uint32_t workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override;  // deletes the child views

    void Show();
    void Hide();
    bool IsHidden() const;

    void AddChild(BView *child, BView *before = nullptr);
    bool RemoveChild(BView *child);
    std::int32_t CountChildren() const;
    BView *ChildAt(std::int32_t index) const;
    BView *FindView(const char *name) const;  // searches the whole tree

    BRect Bounds() const;
    BRect Frame() const;
    const char *Title() const;
    void SetTitle(const char *title);
    window_type Type() const;
    std::uint32_t Flags() const;

    // Limits on Width() and Height() (right - left, bottom - top) that bind the person too.
    void SetSizeLimits(float min_width, float max_width, float min_height, float max_height);
    void GetSizeLimits(float *min_width, float *max_width, float *min_height,
                       float *max_height) const;
    // Makes the bounds (0, 0, width, height), within the limits; children follow their modes.
    void ResizeTo(float width, float height);
    void MoveTo(BPoint screen_left_top);
    // Full screen, the window covers the screen without a frame, whatever its size limits; the
    // new size arrives as a resize by the person would (the views' FrameResized). Back, the
    // display gives it the frame it had before, the size again as a resize.
    void SetFullScreen(bool full_screen);
    bool IsFullScreen() const;

    // Takes ownership of message. From now on key, pressed with modifiers (Shift, Alt, Ctrl) in
    // this window, posts message to target (none: this window) before any view gets the key, as
    // a menu item's shortcut does in its own window. A target that has quit gets nothing. With
    // the window locked once it runs.
    void AddShortcut(std::int32_t key, std::uint32_t modifiers, BMessage *message,
                     BLooper *target = nullptr);

    void SetPulseRate(bigtime_t microseconds);  // 0: no pulses
    bigtime_t PulseRate() const;

    bool IsFront() const;
    bool IsActive() const;
    void Activate(bool active = true);

    // Runs the pending drawing now: every view that needs it gets Draw().
    void UpdateIfNeeded();

    // Converts between window and screen coordinates.
    BPoint ConvertToScreen(BPoint window_point) const;
    BPoint ConvertFromScreen(BPoint screen_point) const;

    void Quit() override;
    void DispatchMessage(BMessage *message) override;
    void MessageReceived(BMessage *message) override;
    bool QuitRequested() override;

    // The view that receives key presses: the last view clicked that wants them, or none.
    BView *CurrentFocus() const;

  private:
    friend struct platform::access;

    platform::window_state *window_;
};
