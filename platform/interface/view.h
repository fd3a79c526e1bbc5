// BView: a rectangle of a window that draws into the window's framebuffer and gets its input.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/interface/geometry.h"
#include "platform/interface/interface_defs.h"

class BBitmap;
class BWindow;
class BMessage;

namespace platform {
struct access;
struct view_state;
}  // namespace platform

// Hooks run on the window's thread with the window locked. Drawing happens at once into the
// framebuffer, clipped to the view; Flush() or the end of the handled message shows it.
class BView {
  public:
    BView(BRect frame, const char *name, std::uint32_t resizing_mode, std::uint32_t flags);
    BView(const BView &) = delete;
    BView &operator=(const BView &) = delete;
    virtual ~BView();  // deletes the child views

    // Hooks.
    virtual void AttachedToWindow();
    virtual void Draw(BRect update);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, std::uint32_t buttons);
    virtual void KeyDown(std::int32_t key, std::uint32_t modifiers);
    // A key let go, heard by the view that has the focus (the window's own root without one).
    // Whether a key down is a press or a repeat of a held key: Window()->CurrentMessage()->repeat.
    virtual void KeyUp(std::int32_t key, std::uint32_t modifiers);
    virtual void Pulse();
    // Input that has no hook of its own (B_MOUSE_WHEEL_CHANGED over the view); ignored here.
    virtual void MessageReceived(BMessage *message);
    virtual void FrameResized(float width, float height);  // only with B_FRAME_EVENTS

    // Tree and geometry.
    void AddChild(BView *child, BView *before = nullptr);
    bool RemoveChild(BView *child);
    BView *Parent() const;
    BWindow *Window() const;
    std::int32_t CountChildren() const;
    BView *ChildAt(std::int32_t index) const;
    BRect Frame() const;   // in the parent's coordinates (the window's for a top view)
    BRect Bounds() const;  // (0, 0, Width, Height)
    const char *Name() const;
    std::uint32_t ResizingMode() const;
    std::uint32_t Flags() const;
    void MoveTo(BPoint left_top);
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh);
    BPoint ConvertToWindow(BPoint p) const;
    BPoint ConvertFromWindow(BPoint p) const;
    BPoint ConvertToScreen(BPoint p) const;
    void MakeFocus(bool focus = true);
    bool IsFocus() const;
    // The pointer's shape while it is over this view, and during a drag that began in it.
    void SetViewCursor(BCursorID shape);
    BCursorID ViewCursor() const;

    // Drawing state.
    void SetHighColor(rgb_color c);
    void SetLowColor(rgb_color c);
    void SetViewColor(rgb_color c);  // the colour the view is cleared to before Draw
    rgb_color HighColor() const;
    rgb_color LowColor() const;
    rgb_color ViewColor() const;
    void SetDrawingMode(drawing_mode mode);
    drawing_mode DrawingMode() const;
    void MovePenTo(BPoint p);
    void MovePenTo(float x, float y);
    BPoint PenLocation() const;
    void SetFontSize(float pixels);
    float FontSize() const;
    void GetFontHeight(font_height *height) const;
    float StringWidth(const char *text) const;
    // StringWidth of every leading part of text, measured in one pass: the entry at i is the
    // width of the first i bytes (a byte inside a character counts as the character's start),
    // and there is one entry more than text has bytes.
    std::vector<float> StringWidths(const char *text) const;

    // Drawing. An 8-bit bitmap goes through its own colour table or the screen's colour map, a
    // B_RGB32 one shows its words as they are; text is drawn with its
    // baseline's left end at the pen, which is left at the text's end; rectangle edges are
    // inclusive; in B_OP_INVERT every touched pixel is inverted, so drawing twice restores it.
    void DrawBitmap(const BBitmap *bitmap, BPoint where);
    void DrawString(const char *text, escapement_delta *delta = nullptr);
    void DrawString(const char *text, BPoint where, escapement_delta *delta = nullptr);
    void StrokeRect(BRect r, const pattern &p = B_SOLID_HIGH);
    void FillRect(BRect r, const pattern &p = B_SOLID_HIGH);
    void StrokeLine(BPoint from, BPoint to, const pattern &p = B_SOLID_HIGH);
    void FillTriangle(BPoint a, BPoint b, BPoint c, const pattern &p = B_SOLID_HIGH);
    void Invalidate();
    void Invalidate(BRect r);
    void Flush() const;
    // Flushes, and returns once the display has shown what was flushed: for drawing that must be
    // seen before the window's thread goes on with a long task.
    void Sync() const;

    // The pointer in this view's coordinates (also outside it) and the buttons held, 0 when none,
    // as the display last reported them.
    void GetMouse(BPoint *location, std::uint32_t *buttons, bool check_message_queue = true);

  private:
    friend struct platform::access;

    platform::view_state *view_;
};
