// BView: a rectangle of a window that draws into the window's framebuffer and gets its input.
#include "platform/interface/view.h"

#include <algorithm>
#include <cassert>
#include <future>
#include <memory>
#include <optional>

#include "platform/app/message.h"
#include "platform/app/private/access.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/font/font.h"
#include "platform/interface/keyboard_navigation.h"
#include "platform/interface/private/display_server.h"
#include "platform/interface/private/painter.h"
#include "platform/interface/private/screen_colours.h"
#include "platform/interface/private/view_state.h"
#include "platform/interface/private/view_tree.h"
#include "platform/interface/private/window_state.h"
#include "platform/interface/screen.h"
#include "platform/interface/window.h"

using platform::access;
using platform::view_state;

// Implements the view's tree, geometry, drawing and input defaults on top of one view_state that
// each view allocates and owns. Tree and frame changes go through view_tree, which keeps the
// window's records and redraw marks in step. The drawing calls each build a short-lived painter
// from the current colours, mode and clip, so a setter affects only what is drawn after it.
// Painting goes to the window's framebuffer and reaches the display with a flush, which Flush and
// Sync bring forward. Outside a window, painting does nothing, though the drawing state can still
// be set and text measured.
platform::view_state &platform::access::view(const BView &view) { return *view.view_; }

namespace {

// A painter on the view's part of its window, or none while the view is in no window. Whatever
// it draws is flushed at the end of the current message.
std::optional<platform::painter> painter_for(const BView *view, const pattern &p) {
    const view_state &s = access::view(*view);
    if (s.window == nullptr) return std::nullopt;
    platform::window_state &w = access::window(*s.window);
    // Set before any pixel changes, so the window flushes even if clipping leaves nothing to draw.
    w.drew = true;
    const BPoint at = platform::view_tree::origin(view);
    // The pattern only chooses between two solid colours: eight zero bytes give the low colour,
    // and a single set bit anywhere gives the high one. Its bits are not drawn as a texture.
    const bool low = std::all_of(p.data, p.data + 8, [](std::uint8_t b) { return b == 0; });
    // The clip and the origin are both in window pixels. The origin is rounded to a whole pixel,
    // so a view at x 10.4 draws from pixel 10.
    return platform::painter(w.pixels, platform::view_tree::visible(view), platform::to_pixel(at.x),
                             platform::to_pixel(at.y), s.mode,
                             platform::rgb_word(low ? s.low : s.high));
}

}  // namespace

BView::BView(BRect frame, const char *name, std::uint32_t resizing_mode, std::uint32_t flags)
    : view_(new view_state) {
    view_->frame = frame;
    // A std::string can't be built from a null pointer, so no name becomes an empty one.
    view_->name = name != nullptr ? name : "";
    view_->resizing_mode = resizing_mode;
    view_->flags = flags;
}

BView::~BView() {
    // Leaves the parent's list first, so the parent won't later delete this view a second time.
    if (view_->parent != nullptr) view_->parent->RemoveChild(this);
    for (BView *child : view_->children) {
        // Detaching first makes the window drop its focus or press on anything in the subtree
        // before the pointers die.
        platform::view_tree::detach(child);
        // With its parent cleared, the child's destructor skips RemoveChild, which would otherwise
        // erase from the list this loop is walking.
        child->view_->parent = nullptr;
        delete child;
    }
    delete view_;
}

void BView::AttachedToWindow() {}
void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, std::uint32_t) {}
// What no view took: Tab moves the focus on, Enter presses the window's default button.
void BView::KeyDown(std::int32_t key, std::uint32_t modifiers) {
    if (view_->window == nullptr) return;
    if (key == B_TAB) {
        platform::move_focus(*view_->window, (modifiers & B_SHIFT_KEY) != 0);
        return;
    }
    BView *default_button = access::window(*view_->window).default_button;
    // The default button may itself pass Enter on to this method; without the test against this it
    // would call itself endlessly.
    if (key == B_ENTER && default_button != nullptr && default_button != this)
        default_button->KeyDown(key, modifiers);
}
void BView::KeyUp(std::int32_t, std::uint32_t) {}
void BView::Pulse() {}
void BView::MessageReceived(BMessage *) {}
void BView::FrameResized(float, float) {}

void BView::AddChild(BView *child, BView *before) {
    // A view hangs in one tree at a time: call RemoveChild before adding it elsewhere. The check
    // is gone in builds with NDEBUG.
    assert(child->view_->parent == nullptr && "BView::AddChild: the view already has a parent");
    auto &children = view_->children;
    // If before is null or not a child of this view, find returns end() and the new child goes
    // last.
    auto at = std::find(children.begin(), children.end(), before);
    children.insert(at, child);
    // Set before attach, so AttachedToWindow can already use Parent() and convert coordinates.
    child->view_->parent = this;
    // In a view without a window the child just waits; attach reaches it when an ancestor joins
    // one.
    if (view_->window != nullptr) {
        platform::view_tree::attach(child, view_->window);
        // attach marks the views themselves, but it is invalidate that tells the window some view
        // waits for Draw.
        platform::view_tree::invalidate(child);
    }
}

// The child is not deleted: from here on it belongs to the caller.
bool BView::RemoveChild(BView *child) {
    auto &children = view_->children;
    auto at = std::find(children.begin(), children.end(), child);
    if (at == children.end()) return false;
    children.erase(at);
    platform::view_tree::detach(child);
    child->view_->parent = nullptr;
    // Drawing this view again also forces its remaining children to draw, which covers the place
    // the child has left.
    platform::view_tree::invalidate(this);
    return true;
}

BView *BView::Parent() const {
    BView *parent = view_->parent;
    return parent != nullptr && parent->view_->is_root ? nullptr : parent;
}

BWindow *BView::Window() const { return view_->window; }
std::int32_t BView::CountChildren() const {
    return static_cast<std::int32_t>(view_->children.size());
}

BView *BView::ChildAt(std::int32_t index) const {
    if (index < 0 || index >= CountChildren()) return nullptr;
    return view_->children[static_cast<std::size_t>(index)];
}

BRect BView::Frame() const { return view_->frame; }
// Width() is right minus left, with both edges inclusive: a frame from 10 to 29 gives bounds from
// 0 to 19, which is 20 pixels.
BRect BView::Bounds() const { return {0.0f, 0.0f, view_->frame.Width(), view_->frame.Height()}; }
// Points into the view's own string, so it must not be used after the view is deleted.
const char *BView::Name() const { return view_->name.c_str(); }
std::uint32_t BView::ResizingMode() const { return view_->resizing_mode; }
std::uint32_t BView::Flags() const { return view_->flags; }

void BView::MoveTo(BPoint left_top) {
    const BRect f = view_->frame;
    // The size stays the same, so set_frame leaves the children's frames alone, as they are
    // relative to this view, and sends no FrameResized.
    platform::view_tree::set_frame(this, f.OffsetByCopy(left_top.x - f.left, left_top.y - f.top));
}

void BView::ResizeTo(float width, float height) {
    const BRect f = view_->frame;
    // The top left corner stays put and the children follow by their resizing modes. For 20 pixels
    // across, pass a width of 19.
    platform::view_tree::set_frame(this, {f.left, f.top, f.left + width, f.top + height});
}

void BView::ResizeBy(float dw, float dh) {
    ResizeTo(view_->frame.Width() + dw, view_->frame.Height() + dh);
}

BPoint BView::ConvertToWindow(BPoint p) const { return p + platform::view_tree::origin(this); }

BPoint BView::ConvertFromWindow(BPoint p) const { return p - platform::view_tree::origin(this); }

BPoint BView::ConvertToScreen(BPoint p) const {
    const BPoint in_window = ConvertToWindow(p);
    // Without a window the result is relative to the top of the view's tree.
    return view_->window != nullptr ? view_->window->ConvertToScreen(in_window) : in_window;
}

void BView::MakeFocus(bool focus) {
    if (view_->window == nullptr) return;
    // A reference to the window's own pointer, so the assignments below change the window's focus.
    BView *&current = access::window(*view_->window).focus;
    BView *const before = current;
    if (focus)
        current = this;
    else if (current == this)
        current = nullptr;
    // Navigable views show whether they have the focus.
    for (BView *changed : {before, current}) {
        // Both the view that lost the focus and the one that gained it redraw. Giving up a focus
        // held by another view changes nothing.
        if (before != current && changed != nullptr && (changed->Flags() & B_NAVIGABLE))
            changed->Invalidate();
    }
}

bool BView::IsFocus() const {
    return view_->window != nullptr && access::window(*view_->window).focus == this;
}

void BView::SetViewCursor(BCursorID shape) {
    view_->cursor = shape;
    // A pointer already resting on the view changes shape now, without having to move.
    if (view_->window != nullptr) access::window(*view_->window).update_cursor();
}

BCursorID BView::ViewCursor() const { return view_->cursor; }

void BView::SetHighColor(rgb_color c) { view_->high = c; }
void BView::SetLowColor(rgb_color c) { view_->low = c; }
void BView::SetViewColor(rgb_color c) { view_->view_colour = c; }
rgb_color BView::HighColor() const { return view_->high; }
rgb_color BView::LowColor() const { return view_->low; }
rgb_color BView::ViewColor() const { return view_->view_colour; }
void BView::SetDrawingMode(drawing_mode mode) { view_->mode = mode; }
drawing_mode BView::DrawingMode() const { return view_->mode; }
void BView::MovePenTo(BPoint p) { view_->pen = p; }
void BView::MovePenTo(float x, float y) { view_->pen = BPoint(x, y); }
BPoint BView::PenLocation() const { return view_->pen; }
void BView::SetFontSize(float pixels) { view_->font_size = pixels; }
float BView::FontSize() const { return view_->font_size; }

void BView::GetFontHeight(font_height *height) const {
    *height = platform::font::height(view_->font_size);
}

float BView::StringWidth(const char *text) const {
    // The same layout that DrawString uses, without a glyph callback, so the width equals the
    // pen's advance when no delta is given.
    return static_cast<float>(platform::font::layout(text, view_->font_size, nullptr, nullptr));
}

std::vector<float> BView::StringWidths(const char *text) const {
    // The iterator pair selects the vector's range constructor, which converts each int to float.
    const std::vector<int> widths = platform::font::prefix_widths(text, view_->font_size);
    return {widths.begin(), widths.end()};
}

void BView::DrawBitmap(const BBitmap *bitmap, BPoint where) {
    if (bitmap == nullptr || !bitmap->IsValid()) return;
    auto p = painter_for(this, B_SOLID_HIGH);
    if (!p) return;
    const BRect b = bitmap->Bounds();
    if (bitmap->ColorSpace() == B_RGB32) {
        // The row length is passed in 4-byte words, and the inclusive bounds need the + 1: 0 to
        // 319 is 320 pixels.
        p->rgb_image(static_cast<const std::uint32_t *>(bitmap->Bits()), bitmap->BytesPerRow() / 4,
                     b.IntegerWidth() + 1, b.IntegerHeight() + 1, platform::to_pixel(where.x),
                     platform::to_pixel(where.y));
        return;
    }
    const std::uint32_t *words = platform::screen_colours().words;
    // Declared outside the if because words may point at it until indexed_image returns.
    std::uint32_t own_words[256];
    if (const rgb_color *table = bitmap->ColorTable()) {
        for (int i = 0; i < 256; ++i)
            own_words[i] = std::uint32_t{table[i].red} << 16 | std::uint32_t{table[i].green} << 8 |
                           table[i].blue;
        words = own_words;
    }
    p->indexed_image(static_cast<unsigned char *>(bitmap->Bits()), bitmap->BytesPerRow(),
                     b.IntegerWidth() + 1, b.IntegerHeight() + 1, platform::to_pixel(where.x),
                     platform::to_pixel(where.y), words);
}

void BView::DrawString(const char *text, escapement_delta *delta) {
    auto p = painter_for(this, B_SOLID_HIGH);
    const int x = platform::to_pixel(view_->pen.x);
    const int y = platform::to_pixel(view_->pen.y);
    // Layout runs even without a painter, so the pen advances the same in a view with no window.
    const int advance = platform::font::layout(
        text, view_->font_size, delta, [&](const platform::font::glyph_image &g, int pen_x) {
            // The pen's y is the baseline and g.top is how far the image rises above it: with y 20
            // and top 9 the first row is 11.
            if (p) p->coverage(g.coverage, g.pitch, g.width, g.rows, x + pen_x + g.left, y - g.top);
        });
    // The pen keeps its fraction: from 10.6 the text is drawn at pixel 11, and an advance of 30
    // leaves the pen at 40.6.
    view_->pen.x += static_cast<float>(advance);
}

void BView::DrawString(const char *text, BPoint where, escapement_delta *delta) {
    MovePenTo(where);
    DrawString(text, delta);
}

void BView::StrokeRect(BRect r, const pattern &p) {
    if (auto painter = painter_for(this, p)) painter->stroke(platform::to_pixels(r));
}

void BView::FillRect(BRect r, const pattern &p) {
    if (auto painter = painter_for(this, p)) painter->fill(platform::to_pixels(r));
}

void BView::StrokeLine(BPoint from, BPoint to, const pattern &p) {
    if (auto painter = painter_for(this, p))
        painter->line(platform::to_pixel(from.x), platform::to_pixel(from.y),
                      platform::to_pixel(to.x), platform::to_pixel(to.y));
    // The pen moves to the end even when nothing could be drawn.
    view_->pen = to;
}

void BView::FillTriangle(BPoint a, BPoint b, BPoint c, const pattern &p) {
    // The corners stay unrounded, because the painter tests pixel centres against them.
    if (auto painter = painter_for(this, p)) painter->triangle(a, b, c);
}

void BView::Invalidate() { platform::view_tree::invalidate(this); }
// The rectangle is ignored: the whole view is redrawn.
void BView::Invalidate(BRect) { platform::view_tree::invalidate(this); }

void BView::Flush() const {
    if (view_->window != nullptr) access::window(*view_->window).flush();
}

void BView::Sync() const {
    // A hidden window returns at once instead of waiting on the display.
    if (view_->window == nullptr || view_->window->IsHidden()) return;
    Flush();
    // A promise can't be copied, but a lambda holding a shared pointer can. The lambda's share
    // also keeps the promise alive while set_value finishes, even if this method has already
    // returned.
    auto shown = std::make_shared<std::promise<void>>();
    std::future<void> done = shown->get_future();
    platform::display_request r;
    r.type = platform::display_request::kind::sync;
    r.done = [shown] { shown->set_value(); };
    platform::display_server::instance().request(std::move(r));
    // Blocks the calling thread, with no time limit, until the display runs done.
    done.wait();
}

void BView::GetMouse(BPoint *location, std::uint32_t *buttons, bool) {
    BPoint where;
    std::uint32_t held = 0;
    if (view_->window != nullptr) {
        // Reads the link's latest values, not queued messages, so a loop inside MouseDown sees
        // changes while the window's thread is busy.
        const platform::window_link &link = *access::window(*view_->window).link;
        where = BPoint(link.mouse_x, link.mouse_y);
        held = link.buttons;
    }
    // Either pointer may be null. Without a window the point converted is (0, 0) and no buttons
    // are held.
    if (location != nullptr) *location = ConvertFromWindow(where);
    if (buttons != nullptr) *buttons = held;
}
