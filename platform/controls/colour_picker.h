// BColourPicker: a swatch of one colour, hue/saturation/value and red/green/blue sliders, and a
// hex field, which tell their owner of every change of the colour.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app/message.h"
#include "platform/interface/view.h"

class BLooper;
class BTextControl;

namespace platform {

// A colour as hue (degrees, 0 to 360, where 360 is 0 again), saturation and value (0 to 1).
struct hsv_color {
    double hue = 0.0;
    double saturation = 0.0;
    double value = 0.0;
    constexpr bool operator==(const hsv_color &) const = default;
};

// The usual hexcone conversions, in doubles. rgb_from_hsv rounds each channel to the nearest byte,
// so rgb_from_hsv(hsv_from_rgb(c)) is c for every 8-bit colour. A grey has hue 0 and a black
// saturation 0: those are the components the colour does not decide. Alpha is 255.
hsv_color hsv_from_rgb(rgb_color colour);
rgb_color rgb_from_hsv(hsv_color colour);

// "#rrggbb", in lower case.
std::string hex_colour(rgb_color colour);
// The colour of a text of six hex digits, with or without a '#' before them, in either case and
// with spaces around it allowed; nothing for any other text (three-digit shorthands included,
// as a stop's text takes only six).
std::optional<rgb_color> parse_hex_colour(std::string_view text);

}  // namespace platform

// The picker's parts, in its own coordinates: the swatch at the left, six slider rows beside it
// (hue, saturation and value, then red, green and blue), and the hex field below them. A slider
// row is its channel's letter, a track drawn in the colours the channel runs through with a mark
// under the current value, and the value (degrees, percent, bytes). The sliders and the field are
// navigable children: Tab goes through them, Left and Right move a focused slider by one of its
// units (a degree, a percent, a byte).
//
// The colour is kept as bytes. A red, green or blue slider sets its byte; a hue, saturation or
// value slider moves that component, keeps the other two as the sliders show them, and the
// colour becomes their conversion (platform::rgb_from_hsv). Components the colour does not
// decide (the hue of a grey, the saturation of black) stay where they were, so dragging value
// down to black and back up finds the same hue again.
//
// The hex field marks a text that is no colour (platform::parse_hex_colour) as invalid as it is
// typed, and changes nothing until Enter with a valid text sets the colour; the field then shows
// it as "#rrggbb", and Escape puts back the text shown last.
//
// Each change of the colour by the person posts one copy of the picker's message to its target,
// with colour_field (the new colour) and final_field (a bool) added. A slider dragged sends at
// each move that changes the colour, with final false, and once more at the release, with final
// true, if it sent anything before: an owner that keeps one step of history per change makes it
// on final. A key or the hex field's Enter sends once, final. A change that leaves the
// colour as it was sends nothing, and neither does SetValue.
class BColourPicker : public BView {
  public:
    static constexpr const char *colour_field = "colour";  // rgb_color
    static constexpr const char *final_field = "final";    // bool
    // The what-code of the message when the owner gives none.
    static constexpr std::uint32_t default_what = 0x5f43504b;  // '_CPK'

    enum class channel : std::int32_t { hue, saturation, value, red, green, blue };

    // message may be null (default_what is sent); the picker owns it. The hex field is named
    // name + " hex", so that a window may hold several pickers.
    BColourPicker(BRect frame, const char *name, BMessage *message,
                  std::uint32_t resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                  std::uint32_t flags = B_WILL_DRAW);
    ~BColourPicker() override;

    // From any thread. Sets the colour (alpha is always 255) without sending anything; the colour
    // it holds already changes nothing, not even the hue, saturation and value the sliders show.
    void SetValue(rgb_color colour);
    rgb_color Value() const;
    // The hue, saturation and value the sliders show: the colour's, but for the components it
    // does not decide.
    platform::hsv_color HSV() const;
    // The looper the messages go to; none (the default) means the picker's window.
    void SetTarget(BLooper *target);

    // Where the parts are, in the picker's coordinates (for the owner's layout and for tests).
    BRect SwatchFrame() const;
    BRect TrackFrame(channel c) const;  // the track of that slider, inclusive
    BTextControl *HexField() const;
    // The height the parts need; the width is the owner's, and the tracks take what is left.
    static constexpr float preferred_height = 102.0f;

    void Draw(BRect update) override;

  private:
    class slider;
    class hex_field;

    // The person's changes: slider c at fraction (0 at the track's left, 1 at its right) or moved
    // by steps of its unit; during_drag says whether the button is still held.
    void set_fraction(channel c, double fraction, bool during_drag);
    void step(channel c, int steps);
    void apply_hex(const std::string &text);
    void begin_drag();
    void end_drag();
    // Takes the new bytes and components; sends and redraws if the bytes changed.
    void change(rgb_color colour, platform::hsv_color hsv, bool during_drag);
    void send(rgb_color colour, bool final);
    void show(rgb_color colour);  // the swatch, the sliders and the field's text, redrawn

    std::unique_ptr<BMessage> message_;
    BLooper *target_ = nullptr;
    slider *sliders_[6] = {};
    hex_field *hex_ = nullptr;

    mutable std::mutex mutex_;  // guards colour_ and hsv_, which SetValue sets from any thread
    rgb_color colour_{0, 0, 0, 255};
    platform::hsv_color hsv_;
    bool dragged_ = false;  // a drag under way has sent a message
};
