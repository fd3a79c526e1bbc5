// BColourPicker: the swatch, six slider rows and the hex field, in the shared look.
#include "platform/controls/colour_picker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/app/looper.h"
#include "platform/controls/look.h"
#include "platform/controls/text_control.h"
#include "platform/interface/window.h"

namespace look = platform::look;
using platform::hsv_color;

namespace platform {

// The largest channel picks a base hue (red 0, green 120, blue 240 degrees) and the difference of
// the other two, over the spread, shifts it by at most 60 degrees. For 255, 128, 0 the sector is
// 128 / 255, about 0.5, so the hue is about 30, with saturation and value 1.
hsv_color hsv_from_rgb(rgb_color colour) {
    const double r = colour.red, g = colour.green, b = colour.blue;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double spread = max - min;
    hsv_color hsv;
    hsv.value = max / 255.0;
    // Black has max 0, so the test keeps the division from being 0 / 0.
    hsv.saturation = max > 0.0 ? spread / max : 0.0;
    if (spread > 0.0) {
        double sector = 0.0;
        // The exact comparison is sound because max is a copy of one of the three. On a tie either
        // branch gives the same hue: 255, 255, 0 gives sector 1 by red and also -1 + 2 by green.
        if (max == r)
            sector = (g - b) / spread;
        else if (max == g)
            sector = (b - r) / spread + 2.0;
        else
            sector = (r - g) / spread + 4.0;
        hsv.hue = sector * 60.0;
        // With red largest and more blue than green the sector is negative: 255, 0, 128 gives
        // about -30, which becomes 330.
        if (hsv.hue < 0.0) hsv.hue += 360.0;
    }
    return hsv;
}

// Splits the hue circle into six sectors of 60 degrees; in each, one channel is at v, one at p,
// and the third runs between them. Hue 30 with saturation and value 1 gives sector 0 and f 0.5, so
// t is 127.5 and the result 255, 128, 0. Components out of range are clamped first.
rgb_color rgb_from_hsv(hsv_color colour) {
    const double v = std::clamp(colour.value, 0.0, 1.0) * 255.0;
    const double s = std::clamp(colour.saturation, 0.0, 1.0);
    double h = std::clamp(colour.hue, 0.0, 360.0) / 60.0;
    // Hue 360 arrives as exactly 6 and must become 0; left at 6 it would take the default case
    // with f 0 and turn red into magenta.
    if (h >= 6.0) h -= 6.0;
    const double sector = std::floor(h);
    const double f = h - sector;
    const double p = v * (1.0 - s);
    // q falls from v to p as f goes from 0 to 1, and t rises from p to v, so neighbouring sectors
    // meet without a jump.
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    const auto byte = [](double x) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(x), 0L, 255L));
    };
    switch (static_cast<int>(sector)) {
        case 0:
            return {byte(v), byte(t), byte(p), 255};
        case 1:
            return {byte(q), byte(v), byte(p), 255};
        case 2:
            return {byte(p), byte(v), byte(t), 255};
        case 3:
            return {byte(p), byte(q), byte(v), 255};
        case 4:
            return {byte(t), byte(p), byte(v), 255};
        default:
            return {byte(v), byte(p), byte(q), 255};
    }
}

std::string hex_colour(rgb_color colour) {
    // Exactly '#', six digits and the terminating null; a byte never needs more than two hex
    // digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

std::optional<rgb_color> parse_hex_colour(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    // A character other than a space was found above, so the search from the end finds one too and
    // the length is at least 1.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // Takes off one '#' only: "##12345" still has six characters afterwards, but fails in the loop
    // on the second '#'.
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    std::array<std::uint8_t, 6> digits{};
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits[i] = static_cast<std::uint8_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digits[i] = static_cast<std::uint8_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digits[i] = static_cast<std::uint8_t>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    const auto pair = [&](std::size_t i) {
        return static_cast<std::uint8_t>(digits[i] * 16 + digits[i + 1]);
    };
    return rgb_color{pair(0), pair(2), pair(4), 255};
}

}  // namespace platform

namespace {

using channel = BColourPicker::channel;

constexpr float swatch_width = 40.0f;
constexpr float column_gap = 6.0f;
// The track takes rows 0 to 8 and the mark rows 9 to 12, so both fit in the 14 rows; a taller
// track or mark needs a larger value here.
constexpr float row_height = 14.0f;
constexpr float letter_width = 12.0f;  // a slider row's letter
constexpr float number_width = 36.0f;  // its value, right-aligned
constexpr float track_height = 9.0f;   // the track's rows, border included; the mark is below
constexpr float field_width = 100.0f;

// Both arrays are indexed by the number of the channel, so their order must be that of the enum.
constexpr std::array<const char *, 6> letters{"H", "S", "V", "R", "G", "B"};
constexpr std::array<const char *, 6> names{"hue", "saturation", "value", "red", "green", "blue"};

// Relies on hue, saturation and value coming first in the enum.
bool is_hsv(channel c) { return c <= channel::value; }

// Returns a reference into the caller's colour, so assigning to it changes that colour. Whatever
// is not red or green counts as blue, so callers sort out the hue, saturation and value channels
// first.
std::uint8_t &byte_of(rgb_color &colour, channel c) {
    return c == channel::red ? colour.red : c == channel::green ? colour.green : colour.blue;
}

// Where the channel's value lies along its track, 0 to 1.
double fraction_of(channel c, rgb_color colour, hsv_color hsv) {
    switch (c) {
        case channel::hue:
            return hsv.hue / 360.0;
        case channel::saturation:
            return hsv.saturation;
        case channel::value:
            return hsv.value;
        default:
            return byte_of(colour, c) / 255.0;
    }
}

double &component_of(hsv_color &hsv, channel c) {
    return c == channel::hue ? hsv.hue : c == channel::saturation ? hsv.saturation : hsv.value;
}

// The colour at fraction f of the channel's track, the other components as they are.
rgb_color colour_at(channel c, double f, rgb_color colour, hsv_color hsv) {
    // The hue track is the exception: it shows the full colours whatever the saturation and value,
    // so it stays readable while the colour is grey or black.
    if (c == channel::hue) return platform::rgb_from_hsv({f * 360.0, 1.0, 1.0});
    if (is_hsv(c)) {
        component_of(hsv, c) = f;
        return platform::rgb_from_hsv(hsv);
    }
    byte_of(colour, c) = static_cast<std::uint8_t>(std::lround(f * 255.0));
    return colour;
}

// The components of colour, but for those it does not decide, which keep their earlier values.
hsv_color components(rgb_color colour, hsv_color earlier) {
    // With earlier hue 210 and saturation 0.5, black yields 210, 0.5 and value 0, while a mid grey
    // yields hue 210 and saturation 0. Value is taken from the colour in every case.
    hsv_color hsv = platform::hsv_from_rgb(colour);
    const bool grey = colour.red == colour.green && colour.green == colour.blue;
    if (grey) hsv.hue = earlier.hue;
    if (grey && colour.red == 0) hsv.saturation = earlier.saturation;
    return hsv;
}

std::string number_text(channel c, rgb_color colour, hsv_color hsv) {
    switch (c) {
        case channel::hue:
            return std::to_string(std::lround(hsv.hue));
        case channel::saturation:
        case channel::value:
            return std::to_string(std::lround(component_of(hsv, c) * 100.0)) + "%";
        default:
            return std::to_string(byte_of(colour, c));
    }
}

}  // namespace

// One slider row, a navigable child of its picker.
class BColourPicker::slider : public BView {
  public:
    slider(BRect frame, const std::string &name, BColourPicker &owner, channel c)
        : BView(frame, name.c_str(), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
          owner_(owner),
          channel_(c) {
        look::prepare(*this);
    }

    // In the slider's own coordinates, edges inclusive. A row whose right edge is 199 has its
    // track from 12 to 163; in a very narrow row the track is still three pixels wide, one of them
    // inside the border.
    BRect track() const {
        return {letter_width, 0.0f, std::max(letter_width + 2.0f, Bounds().right - number_width),
                track_height - 1.0f};
    }

    void Draw(BRect) override {
        look::prepare(*this);
        rgb_color colour;
        hsv_color hsv;
        {
            // Takes both as one matching pair, as SetValue may run on another thread, and lets go
            // of the lock before the drawing starts.
            const std::lock_guard lock(owner_.mutex_);
            colour = owner_.colour_;
            hsv = owner_.hsv_;
        }
        const BRect b = Bounds();
        const BRect t = track();
        const auto index = static_cast<std::size_t>(channel_);
        look::draw_text(*this, letters[index], 2.0f, look::baseline_in(*this, t),
                        IsFocus() ? look::accent : look::text);
        if (IsFocus()) {
            SetHighColor(look::accent);
            StrokeRect(BRect(0.0f, 0.0f, letter_width - 3.0f, b.bottom));
        }
        SetHighColor(look::border);
        StrokeRect(t);
        const float first = t.left + 1.0f;
        // At least 1, because in the narrowest track the first and last inner columns are the same
        // and the divisions by span would be by zero.
        const float span = std::max(1.0f, t.right - 1.0f - first);
        for (float x = first; x <= t.right - 1.0f; x += 1.0f) {
            SetHighColor(colour_at(channel_, (x - first) / span, colour, hsv));
            FillRect(BRect(x, t.top + 1.0f, x, t.bottom - 1.0f));
        }
        // The mark: a small triangle pointing up at the value.
        const float x =
            first + std::round(static_cast<float>(fraction_of(channel_, colour, hsv)) * span);
        SetHighColor(look::text);
        FillTriangle(BPoint(x, t.bottom + 1.0f), BPoint(x - 3.0f, t.bottom + 4.0f),
                     BPoint(x + 3.0f, t.bottom + 4.0f));
        const std::string number = number_text(channel_, colour, hsv);
        look::draw_text(*this, number.c_str(), b.right - std::ceil(StringWidth(number.c_str())),
                        look::baseline_in(*this, b), look::text);
    }

    void MouseDown(BPoint where) override {
        MakeFocus(true);
        tracking_ = true;
        // Must come before set_fraction, which may set dragged_; clearing it afterwards would lose
        // the final message of a click that changed the colour.
        owner_.begin_drag();
        owner_.set_fraction(channel_, fraction(where), true);
    }

    void MouseMoved(BPoint where, std::uint32_t buttons) override {
        if (tracking_ && buttons != 0) owner_.set_fraction(channel_, fraction(where), true);
    }

    void MouseUp(BPoint where) override {
        if (!tracking_) return;
        tracking_ = false;
        // The release still counts as part of the drag, so this sends at most a message with final
        // false, and end_drag then sends the single final one. Passing false here would send two
        // final messages.
        owner_.set_fraction(channel_, fraction(where), true);
        owner_.end_drag();
    }

    void KeyDown(std::int32_t key, std::uint32_t modifiers) override {
        if (key == B_LEFT_ARROW || key == B_RIGHT_ARROW) {
            owner_.step(channel_, key == B_LEFT_ARROW ? -1 : 1);
            return;
        }
        BView::KeyDown(key, modifiers);
    }

  private:
    // The inverse of where Draw puts the mark: with a track from 12 to 163, x 13 gives 0 and x 162
    // gives 1. A pointer beyond either end is clamped to it.
    double fraction(BPoint where) const {
        const BRect t = track();
        const float first = t.left + 1.0f;
        const float span = std::max(1.0f, t.right - 1.0f - first);
        return std::clamp((where.x - first) / span, 0.0f, 1.0f);
    }

    BColourPicker &owner_;
    channel channel_;
    bool tracking_ = false;
};

// The hex field: a text field whose Enter sets the picker's colour.
class BColourPicker::hex_field : public BTextControl {
  public:
    hex_field(BRect frame, const std::string &name, BColourPicker &owner)
        : BTextControl(frame, name.c_str(), "Hex", "#000000", nullptr), owner_(owner) {
        // The check only gives a verdict on the text; the picker's colour is untouched until
        // Enter.
        SetModificationCheck([](const std::string &text) {
            return platform::parse_hex_colour(text) ? edit_verdict::accept : edit_verdict::invalid;
        });
    }

    void KeyDown(std::int32_t key, std::uint32_t modifiers) override {
        // Enter ends here even when the text is invalid, so BTextControl's own handling of the key
        // does not run.
        if (key == B_ENTER) {
            if (IsValid()) owner_.apply_hex(Text());
            return;
        }
        BTextControl::KeyDown(key, modifiers);
    }

  private:
    BColourPicker &owner_;
};

BColourPicker::BColourPicker(BRect frame, const char *name, BMessage *message,
                             std::uint32_t resizing_mode, std::uint32_t flags)
    : BView(frame, name, resizing_mode, flags),
      message_(message != nullptr ? message : new BMessage(default_what)) {
    look::prepare(*this);
    const std::string base = name != nullptr ? name : "";
    const float left = swatch_width + column_gap;
    const float right = Bounds().right;
    for (std::size_t i = 0; i < 6; ++i) {
        const float top = static_cast<float>(i) * row_height;
        sliders_[i] = new slider(BRect(left, top, right, top + row_height - 1.0f),
                                 base + " " + names[i], *this, static_cast<channel>(i));
        AddChild(sliders_[i]);
    }
    // The six rows take 84 pixels, so the field spans rows 86 to 101, which makes up the 102 of
    // preferred_height; change the two together.
    const float top = 6.0f * row_height + 2.0f;
    hex_ = new hex_field(BRect(left, top, std::min(right, left + field_width), top + 15.0f),
                         base + " hex", *this);
    AddChild(hex_);
}

BColourPicker::~BColourPicker() = default;

void BColourPicker::SetValue(rgb_color colour) {
    // Comes before the comparison below: colour_ has alpha 255, so the same colour with another
    // alpha would otherwise count as a change.
    colour.alpha = 255;
    {
        // The colour shown already keeps its components: an owner that sets what it was just
        // told of does not move the sliders under the person's hand.
        const std::lock_guard lock(mutex_);
        if (colour == colour_) return;
        hsv_ = components(colour, hsv_);
        colour_ = colour;
    }
    // Called with the lock released: mutex_ is not recursive, and the Draw methods take it.
    show(colour);
}

rgb_color BColourPicker::Value() const {
    const std::lock_guard lock(mutex_);
    return colour_;
}

hsv_color BColourPicker::HSV() const {
    const std::lock_guard lock(mutex_);
    return hsv_;
}

void BColourPicker::SetTarget(BLooper *target) { target_ = target; }

BRect BColourPicker::SwatchFrame() const {
    return {0.0f, 0.0f, swatch_width - 1.0f, 6.0f * row_height - 1.0f};
}

BRect BColourPicker::TrackFrame(channel c) const {
    // The track is in the slider's coordinates, so it is moved by the slider's place in the
    // picker: saturation's rows 0 to 8 become 14 to 22.
    const slider *s = sliders_[static_cast<std::size_t>(c)];
    return s->track().OffsetByCopy(s->Frame().left, s->Frame().top);
}

BTextControl *BColourPicker::HexField() const { return hex_; }

void BColourPicker::Draw(BRect) {
    look::prepare(*this);
    look::draw_box(*this, SwatchFrame(), Value(), look::border);
}

void BColourPicker::set_fraction(channel c, double fraction, bool during_drag) {
    rgb_color colour;
    hsv_color hsv;
    {
        const std::lock_guard lock(mutex_);
        colour = colour_;
        hsv = hsv_;
    }
    if (is_hsv(c)) {
        // The component is stored as given, not worked back from the rounded bytes, so the other
        // two sliders stay exactly where they are.
        component_of(hsv, c) = c == channel::hue ? fraction * 360.0 : fraction;
        colour = platform::rgb_from_hsv(hsv);
    } else {
        byte_of(colour, c) = static_cast<std::uint8_t>(std::lround(fraction * 255.0));
        hsv = components(colour, hsv);
    }
    change(colour, hsv, during_drag);
}

void BColourPicker::step(channel c, int steps) {
    rgb_color colour;
    hsv_color hsv;
    {
        const std::lock_guard lock(mutex_);
        colour = colour_;
        hsv = hsv_;
    }
    if (is_hsv(c)) {
        double &component = component_of(hsv, c);
        // Hue stops at 0 and 360 instead of going round.
        component = c == channel::hue ? std::clamp(component + steps, 0.0, 360.0)
                                      : std::clamp(component + steps / 100.0, 0.0, 1.0);
        colour = platform::rgb_from_hsv(hsv);
    } else {
        std::uint8_t &b = byte_of(colour, c);
        // The sum is an int, so 255 + 1 is clamped to 255 before the narrowing instead of wrapping
        // to 0.
        b = static_cast<std::uint8_t>(std::clamp(b + steps, 0, 255));
        hsv = components(colour, hsv);
    }
    change(colour, hsv, false);
}

void BColourPicker::apply_hex(const std::string &text) {
    const std::optional<rgb_color> colour = platform::parse_hex_colour(text);
    if (!colour) return;
    change(*colour, components(*colour, HSV()), false);
    // Needed when the colour typed is the one already held, as change may then leave the field
    // alone: "FF0000" over red still becomes "#ff0000".
    hex_->SetText(platform::hex_colour(*colour).c_str());
}

void BColourPicker::begin_drag() {
    const std::lock_guard lock(mutex_);
    dragged_ = false;
}

void BColourPicker::end_drag() {
    rgb_color colour;
    {
        const std::lock_guard lock(mutex_);
        // A press and release that never changed the bytes ends without a message.
        if (!dragged_) return;
        dragged_ = false;
        colour = colour_;
    }
    send(colour, true);
}

// The one way in for the person's changes. Bytes and components are compared separately: moving
// the hue of a grey changes only hsv_, so the sliders are redrawn but nothing is sent. The new
// state is stored before the message goes out, so an owner that answers by asking for Value finds
// it.
void BColourPicker::change(rgb_color colour, hsv_color hsv, bool during_drag) {
    bool moved = false;
    bool recoloured = false;
    {
        const std::lock_guard lock(mutex_);
        recoloured = colour != colour_;
        moved = hsv != hsv_;
        colour_ = colour;
        hsv_ = hsv;
        // Stays set for the rest of the drag, so a drag that returns to its starting colour still
        // ends with a final message.
        if (recoloured && during_drag) dragged_ = true;
    }
    if (recoloured) send(colour, !during_drag);
    if (recoloured || moved) show(colour);
}

void BColourPicker::send(rgb_color colour, bool final) {
    // Works on a copy, so the fields of one change do not pile up in message_ for the next.
    BMessage sent(*message_);
    sent.AddColor(colour_field, colour);
    sent.AddBool(final_field, final);
    // Looked up at each send; without a target and outside a window the change is kept but nobody
    // is told.
    BLooper *target = target_ != nullptr ? target_ : Window();
    if (target != nullptr) target->PostMessage(&sent);
}

void BColourPicker::show(rgb_color colour) {
    const std::string text = platform::hex_colour(colour);
    if (hex_->Text() != text) hex_->SetText(text.c_str());
    look::refresh(*this);
    // Every slider is redrawn, not just the one moved, because each track's colours can depend on
    // the other components.
    for (slider *s : sliders_) look::refresh(*s);
}
