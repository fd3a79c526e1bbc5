// BGradientStrip: a row of colours that its owner computes, with the stops of the gradient as
// handles below it that a person selects, drags, adds and deletes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/app/message.h"
#include "platform/interface/view.h"

class BLooper;

namespace platform {

// A stop of a gradient: at position (0 to 1) the gradient is colour.
struct gradient_stop {
    double position = 0.0;
    rgb_color colour{0, 0, 0, 255};
    constexpr bool operator==(const gradient_stop &) const = default;
};

}  // namespace platform

// The strip draws the colours its owner gives (SetColours) in a framed row, scaled to the row's
// columns by nearest sample: sample k stands for position k / (n - 1), and the column of position
// p is the row's first column plus p times (columns - 1), rounded; the owner computes the
// gradient's exact colours, the strip only shows them. Below the row each stop is a handle at the
// column of its position, filled with its colour; the selected one is framed in the accent.
//
// The person:
// - a press on a handle selects its stop; dragging it moves the stop along, its position kept
//   within 0..1 and between its neighbours' (the stops stay in order, so an index names the
//   same stop through a drag); dragging it more than off_distance pixels above or below the
//   strip removes it, back in the strip puts it back, and the release settles which;
// - a double click off the handles adds a stop at that column, in the colour shown under the
//   click (without colours given, the colour of the stop before it, or of the first), and
//   selects it; holding the second press drags the new stop on;
// - with the focus (B_NAVIGABLE, Tab), Left and Right move the selected stop to the next
//   hundredth of the way in that direction, between its neighbours, and Delete or Backspace
//   removes it;
// - removals leave no stop selected, and are refused at the owner's fewest stops, additions at
//   its most (SetLimits; 2 and 64 unless set).
//
// Each change posts one copy of the strip's message to its target with the whole list of stops
// added as arrays (position_field, a double per stop, and colour_field, a colour per stop, in
// order), the index of the selected stop (selected_field, -1 for none), what the change was
// (change_field, a change) and whether it is final (final_field): a drag sends at each move that
// changes the stops, not final, and once more at the release, final, if it sent anything before;
// a click that only selects, an added stop, a key, send once, final. Nothing that changes
// nothing sends, and neither do SetStops, Select and SetColours. StopsIn reads the stops back.
class BGradientStrip : public BView {
  public:
    static constexpr const char *position_field = "position";  // double, one per stop
    static constexpr const char *colour_field = "colour";      // rgb_color, one per stop
    static constexpr const char *selected_field = "selected";  // int32
    static constexpr const char *change_field = "change";      // int32, a change
    static constexpr const char *final_field = "final";        // bool
    // The what-code of the message when the owner gives none.
    static constexpr std::uint32_t default_what = 0x5f475354;  // '_GST'

    enum class change : std::int32_t { selected, moved, added, removed };

    static constexpr float handle_height = 11.0f;  // the lane of handles below the row
    static constexpr float off_distance = 24.0f;

    // message may be null (default_what is sent); the strip owns it.
    BGradientStrip(BRect frame, const char *name, BMessage *message,
                   std::uint32_t resizing_mode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                   std::uint32_t flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BGradientStrip() override;

    // From any thread, sending nothing. SetStops takes positions clamped to 0..1 and sorts the
    // stops by them (stably); the selection stays if its index is still a stop. The limits bind
    // only the person's changes. During a person's drag the drag's stops win.
    void SetStops(std::vector<platform::gradient_stop> stops);
    std::vector<platform::gradient_stop> Stops() const;
    void SetColours(std::vector<rgb_color> colours);
    void Select(std::int32_t index);  // -1, or an index out of range: none
    std::int32_t Selected() const;
    void SetLimits(std::int32_t fewest, std::int32_t most);
    // The looper the messages go to; none (the default) means the strip's window.
    void SetTarget(BLooper *target);

    // The stops a message of a strip carries (none for a message without the arrays); nothing
    // when the arrays do not pair up.
    static std::optional<std::vector<platform::gradient_stop>> StopsIn(const BMessage &message);

    // Where things are, in the strip's coordinates: the row's colours (inside its frame), the
    // column of a position, and a stop's handle.
    BRect RowFrame() const;
    float ColumnOf(double position) const;
    BRect HandleFrame(std::int32_t index) const;

    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, std::uint32_t buttons) override;
    void MouseUp(BPoint where) override;
    void KeyDown(std::int32_t key, std::uint32_t modifiers) override;

  private:
    // The handle under where, the selected one first, then the later ones (drawn on top).
    std::int32_t handle_at(BPoint where) const;
    double position_at(float x) const;
    rgb_color colour_at(double position) const;  // what the row shows there
    // The drag's stops for the pointer at where, from the stops as they were at the press: the
    // stop moves as far as the pointer has, so that back at the press it is where it was.
    void drag_to(BPoint where, bool final);
    void send(change what, bool final);

    std::unique_ptr<BMessage> message_;
    BLooper *target_ = nullptr;

    mutable std::mutex mutex_;  // guards what follows, which the owner sets from any thread
    std::vector<platform::gradient_stop> stops_;
    std::vector<rgb_color> colours_;
    std::int32_t selected_ = -1;
    std::int32_t fewest_ = 2;
    std::int32_t most_ = 64;

    // A drag, on the window's thread.
    bool dragging_ = false;
    std::int32_t dragged_ = -1;  // the index of the stop in the stops at the press
    float pressed_x_ = 0.0f;     // the pointer's column at the press
    std::vector<platform::gradient_stop> pressed_;  // the stops at the press
    bool drag_sent_ = false;                        // the drag has sent a message
};
