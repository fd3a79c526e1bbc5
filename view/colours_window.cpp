// The Colours window: the colouring of the view, edited with a preset menu, the gradients of order
// and chaos, a colour picker for a stop, the mapping, cycles, the colour of NaN and relief.
#include "view/colours_window.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "engine/colour_painter.h"
#include "engine/colour_presets.h"

#include "platform/app/message.h"
#include "platform/controls/check_box.h"
#include "platform/controls/colour_picker.h"
#include "platform/controls/gradient_strip.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_bar.h"
#include "platform/controls/menu_item.h"
#include "platform/controls/string_view.h"
#include "platform/controls/text_control.h"
#include "view/numbered_bar.h"

namespace {

// The window's own messages, from its menus and controls to itself.
constexpr std::uint32_t msg_mapping_0 = 0x4b4d0000;  // + the mapping's number
constexpr std::uint32_t msg_cycles = 0x4b437963;     // 'KCyc'
constexpr std::uint32_t msg_nan = 0x4b4e614e;        // 'KNaN'
constexpr std::uint32_t msg_relief = 0x4b526c66;     // 'KRlf'
constexpr std::uint32_t msg_picked = 0x4b50636b;     // 'KPck'
constexpr std::uint32_t msg_order = 0x4b4f7264;      // 'KOrd'
constexpr std::uint32_t msg_chaos = 0x4b436873;      // 'KChs'
// The preset's place is added to this, and MessageReceived tests for presets before anything else.
// msg_picked is 0x636b, or 25451, above it, so the presets must number no more than that, or a
// picked colour would be taken for a preset.
constexpr std::uint32_t msg_preset_0 = 0x4b500000;   // + the preset's place

// The window's layout, top to bottom: the menus, the two gradients, the picker of the selected
// stop, the cycles and NaN fields, relief.
constexpr float window_width = 380;
constexpr float margin = 10;
constexpr float strip_height = 34;
constexpr float order_top = 36;
// The 18 pixels between one control and the next hold the caption of the lower one, drawn from 14
// to 2 pixels above its top. With these numbers the chaos strip starts at 36 + 34 + 18 = 88 and
// the picker at 88 + 34 + 18 = 140.
constexpr float chaos_top = order_top + strip_height + 18;
constexpr float picker_top = chaos_top + strip_height + 18;
constexpr float fields_top = picker_top + BColourPicker::preferred_height + 10;
constexpr float relief_top = fields_top + 30;
// 18 for the row of the relief box, 20 for each of the three sliders and 6 below them. The
// constructor steps down by the same amounts, so a slider added there needs its 20 here too.
constexpr float window_height = relief_top + 18 + 3 * 20 + 6;

// In the order of colour_mapping's numbers: an item's place in the menu is cast to the mapping
// when chosen, and mark_mapping finds the item by the mapping's number. The count of 3 is written
// out again in the constructor's loop and in MessageReceived.
constexpr const char *mapping_labels[] = {"Linear", "Exp", "Equalise"};

// The sliders' ranges: a degree a step for the azimuth and the altitude, a hundredth for the
// strength.
constexpr float azimuth_range = 360;
constexpr float altitude_range = 90;
constexpr float strength_range = 100;

// For a position of the bar: the fraction is cut off, so 45.7 reads 45°.
std::string degrees_text(float position) {
    return std::to_string(static_cast<int>(position)) + "\u00b0";
}
std::string strength_text(float position) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", position / strength_range);
    return text;
}
// For a stored angle rather than a position of the bar: %g keeps a fraction the view may have, so
// 22.5 reads 22.5° where degrees_text would give 22°.
std::string degrees_value_text(double degrees) {
    char text[24];
    std::snprintf(text, sizeof text, "%g\u00b0", degrees);
    return text;
}

// Two digits a channel with leading zeros, so the text is always the seven characters hex_colour
// asks for: 255, 128, 0 gives #ff8000. The eighth byte of the buffer is the terminating null.
std::string hex_text(rgb_triple c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// Takes exactly # and six hex digits, of either case, and nothing else. from_chars stops at the
// first character that is no digit, so the test of end is what refuses a text such as #12g456.
std::optional<rgb_triple> hex_colour(const std::string &text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
    if (error != std::errc() || end != text.data() + 7) return std::nullopt;
    // The casts keep the low byte of each shift: for #ff8000 the shift by 8 leaves 0xff80, of
    // which 0x80 is the green.
    return rgb_triple{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value)};
}

// The whole text must be a number from 0 to max_cycles, both included. An empty text, a trailing
// character as in 12a, and a number too large for 32 bits all give nullopt, so the field's check
// and MessageReceived refuse the same texts.
std::optional<std::int32_t> cycles_count(const std::string &text) {
    std::int32_t cycles = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, cycles);
    if (text.empty() || error != std::errc() || ptr != end || cycles < 0 ||
        cycles > colouring::max_cycles)
        return std::nullopt;
    return cycles;
}

// The colours a gradient's table holds, entry k at position k / 4095, as the painter has them:
// painted from the exponents -k / 4095, with the gradient on the order side and a linear mapping,
// which puts |λ| = k / 4095 on entry k.
std::vector<rgb_color> gradient_colours(const std::vector<colour_stop> &stops) {
    constexpr int entries = 4096;
    lyap_view view;
    // The linear mapping's t is |λ| x Contrast / 256: |λ| itself.
    view.contrast = 256;
    view.colours.order = stops;
    view.colours.chaos = stops;
    std::vector<double> row(entries);
    // Entry 0 is an exponent of zero and entry 4095 is -1, so the row runs over the whole gradient
    // from end to end.
    for (int k = 0; k < entries; ++k) row[k] = -static_cast<double>(k) / (entries - 1);
    std::vector<unsigned char> rgb(3 * entries);
    // The row has no neighbours, which paint_row takes as null, as it does for the first and last
    // rows of an image. The distribution may be empty because only the equalise mapping uses one.
    colour_painter(view, exponent_distribution{})
        .paint_row(nullptr, row.data(), nullptr, entries, rgb.data());
    std::vector<rgb_color> colours(entries);
    for (int k = 0; k < entries; ++k)
        colours[k] = {rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2], 255};
    return colours;
}

std::vector<platform::gradient_stop> strip_stops(const std::vector<colour_stop> &stops) {
    std::vector<platform::gradient_stop> shown;
    for (const colour_stop &s : stops)
        shown.push_back({s.position, {s.colour.red, s.colour.green, s.colour.blue, 255}});
    return shown;
}

// The reverse of strip_stops, with the alpha dropped. Positions and channels pass through
// unchanged both ways, which lets strip_changed compare the stops a strip sends with those in
// edited_ by plain equality.
std::vector<colour_stop> colouring_stops(const std::vector<platform::gradient_stop> &stops) {
    std::vector<colour_stop> taken;
    for (const platform::gradient_stop &s : stops)
        taken.push_back({s.position, {s.colour.red, s.colour.green, s.colour.blue}});
    return taken;
}

// The first gradient preset, where the default colouring's edits start.
const colouring &first_gradients() {
    // A palette below 0 marks a preset that is made of gradients; the others stand for a classic
    // palette.
    for (const colour_preset &preset : colour_presets())
        if (preset.palette < 0) return preset.colours;
    // Static, because the function returns a reference that must outlive the call. It serves only
    // when no preset has gradients.
    static const colouring none;
    return none;
}

// The window's background view, which has it pulse so that the sliders are polled.
class slider_poll : public BView {
  public:
    // B_PULSE_NEEDED is what makes the window call Pulse at all; without it the sliders would move
    // and no change would be noticed.
    slider_poll(BRect frame, colours_window *window)
        : BView(frame, "colours", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED),
          window_(window) {}
    void Pulse() override { window_->poll_sliders(); }

  private:
    colours_window *window_;
};

BStringView *label(BRect frame, const char *text) {
    return new BStringView(frame, "label", text, B_FOLLOW_LEFT, B_WILL_DRAW);
}

}  // namespace

colours_window::colours_window()
    : BWindow(BRect(830, 100, 830 + window_width, 100 + window_height), title, B_TITLED_WINDOW, 0,
              B_CURRENT_WORKSPACE) {
    const BRect frame = Bounds();
    SetSizeLimits(frame.Width(), frame.Width(), frame.Height(), frame.Height());
    AddChild(new slider_poll(frame, this));

    auto *bar = new BMenuBar(BRect(0, 0, frame.Width(), 15), "colours menus");
    preset_menu_ = new BMenu("Preset", B_ITEMS_IN_COLUMN);
    const std::span<const colour_preset> presets = colour_presets();
    // The message's number alone carries the place in colour_presets(): the third preset sends
    // msg_preset_0 + 2. The items must stay in that order, since show_edited also finds them by
    // place.
    for (std::uint32_t i = 0; i < presets.size(); ++i)
        preset_menu_->AddItem(
            new BMenuItem(std::string(presets[i].name).c_str(), new BMessage(msg_preset_0 + i)));
    bar->AddItem(preset_menu_);
    preset_menu_->SetRadioMode(true);
    mapping_menu_ = new BMenu("Mapping", B_ITEMS_IN_COLUMN);
    for (std::uint32_t i = 0; i < 3; ++i)
        mapping_menu_->AddItem(new BMenuItem(mapping_labels[i], new BMessage(msg_mapping_0 + i)));
    bar->AddItem(mapping_menu_);
    mapping_menu_->SetRadioMode(true);
    AddChild(bar);

    // Each row names the member its strip is stored in, so that one loop builds both strips and
    // fills order_strip_ and chaos_strip_.
    const struct {
        const char *label;
        const char *name;
        float top;
        std::uint32_t what;
        BGradientStrip *colours_window::*strip;
    } strips[] = {
        {"Order: exponents up to 0", "order", order_top, msg_order, &colours_window::order_strip_},
        {"Chaos: exponents above 0", "chaos", chaos_top, msg_chaos, &colours_window::chaos_strip_},
    };
    for (const auto &s : strips) {
        AddChild(label(BRect(margin, s.top - 14, window_width - margin, s.top - 2), s.label));
        this->*s.strip =
            new BGradientStrip(BRect(margin, s.top, window_width - margin, s.top + strip_height),
                               s.name, new BMessage(s.what));
        (this->*s.strip)->SetLimits(colouring::min_stops, colouring::max_stops);
        AddChild(this->*s.strip);
    }
    // Agrees with the starting values of chaos_selected_ and selected_stop_, so that the stop
    // marked on the strip is the one the picker edits.
    order_strip_->Select(0);
    AddChild(label(BRect(margin, picker_top - 14, 200, picker_top - 2), "Stop colour"));
    picker_ = new BColourPicker(BRect(margin, picker_top, window_width - margin,
                                      picker_top + BColourPicker::preferred_height),
                                "stop colour", new BMessage(msg_picked));
    AddChild(picker_);

    float top = fields_top;
    cycles_field_ = new BTextControl(BRect(10, top, 170, top + 20), "cycles", "Cycles", "0",
                                     new BMessage(msg_cycles));
    cycles_field_->SetDivider(70);
    cycles_field_->SetAllowedCharacters("0123456789");
    // As many characters as max_cycles has digits. A text of that length can still be a larger
    // number, which the modification check below refuses.
    cycles_field_->SetMaxBytes(
        static_cast<std::int32_t>(std::to_string(colouring::max_cycles).size()));
    cycles_field_->SetModificationCheck([](const std::string &text) {
        return cycles_count(text) ? edit_verdict::accept : edit_verdict::invalid;
    });
    cycles_field_->SetTarget(this);
    AddChild(cycles_field_);
    nan_field_ = new BTextControl(BRect(200, top, window_width - margin, top + 20), "nan colour",
                                  "NaN colour", "#000000", new BMessage(msg_nan));
    nan_field_->SetDivider(80);
    // This limits the characters but not their order, so a # in the middle can still be typed;
    // hex_colour decides whether the whole text is a colour.
    nan_field_->SetAllowedCharacters("#0123456789abcdefABCDEF");
    nan_field_->SetMaxBytes(7);
    nan_field_->SetModificationCheck([](const std::string &text) {
        return hex_colour(text) ? edit_verdict::accept : edit_verdict::invalid;
    });
    nan_field_->SetTarget(this);
    AddChild(nan_field_);

    top = relief_top;
    relief_box_ =
        new BCheckBox(BRect(10, top, 170, top + 12), "relief", "Relief", new BMessage(msg_relief));
    AddChild(relief_box_);
    struct bar_row {
        const char *label;
        const char *name;
        float range;
        std::string (*text)(float);
        numbered_bar *colours_window::*bar;
    };
    const bar_row rows[] = {
        {"Azimuth", "azimuth", azimuth_range, degrees_text, &colours_window::azimuth_bar_},
        {"Altitude", "altitude", altitude_range, degrees_text, &colours_window::altitude_bar_},
        {"Strength", "strength", strength_range, strength_text, &colours_window::strength_bar_},
    };
    top += 18;
    for (const bar_row &row : rows) {
        AddChild(label(BRect(margin, top, 80, top + 14), row.label));
        const BRect bar_frame(80, top, window_width - 80, top + 14);
        auto *number = new BStringView(
            BRect(window_width - 72, top, window_width - margin, top + 14), "number", "");
        this->*row.bar = new numbered_bar(bar_frame, row.name, 0, row.range, number, row.text);
        (this->*row.bar)->SetProportion(0.1f);
        AddChild(this->*row.bar);
        AddChild(number);
        top += 20;
    }
    // In microseconds: the sliders are polled ten times a second.
    SetPulseRate(100000);
    // Comes last because it uses every menu, strip, field and bar made above. It also records the
    // bars' positions, so the first pulse does not take them for moves.
    show_edited();
}

// The lock keeps the window's thread from reading target_ while it changes. The window does not
// own the target: whoever sets it must clear it with null before the looper goes away.
void colours_window::set_target(BLooper *target) {
    Lock();
    target_ = target;
    Unlock();
}

// A view without relief leaves strength_when_on_ alone, so the strength from before comes back
// when the box is ticked again. Since show_edited records the sliders' new positions under the
// same lock, the next poll does not send the view back as an edit.
void colours_window::show_colouring(const lyap_view &view) {
    const colouring &colours = view.colours;
    Lock();
    palette_ = view.palette;
    edited_ = colours;
    if (colours.relief.strength > 0) strength_when_on_ = colours.relief.strength;
    show_edited();
    Unlock();
}

// Returns a copy made under the lock, so the caller never sees a colouring half changed by the
// window's thread.
colouring colours_window::edited() {
    Lock();
    colouring colours = edited_;
    Unlock();
    return colours;
}

// False refuses the quit, so the window object and its colouring live on and Show() can bring them
// back.
bool colours_window::QuitRequested() {
    Hide();
    return false;
}

void colours_window::MessageReceived(BMessage *message) {
    const std::uint32_t what = message->what;
    // The subtraction is unsigned: a number below msg_preset_0 wraps round to a huge one, so this
    // one comparison checks both ends of the range. The mapping's test below works the same way.
    if (what - msg_preset_0 < colour_presets().size()) {
        // The target applies it, palette and all, and shows the view here again.
        BMessage preset(MSG_COLOUR_PRESET);
        preset.AddInt32(preset_field, static_cast<std::int32_t>(what - msg_preset_0));
        if (target_ != nullptr) target_->PostMessage(&preset);
        return;
    }
    if (what - msg_mapping_0 < 3) {
        edited_.mapping = static_cast<colour_mapping>(what - msg_mapping_0);
        changed(true);
        return;
    }
    switch (what) {
        case msg_cycles:
            // A text that does not parse leaves edited_ as it was and sends nothing.
            if (const std::optional<std::int32_t> cycles = cycles_count(message->text)) {
                edited_.cycles = *cycles;
                changed(true);
            }
            break;
        case msg_nan:
            if (const std::optional<rgb_triple> colour = hex_colour(message->text)) {
                edited_.nan_colour = *colour;
                changed(true);
            }
            break;
        case msg_picked:
            picked(*message);
            break;
        case msg_order:
        case msg_chaos:
            strip_changed(*message, what == msg_chaos);
            break;
        case msg_relief:
            // Off is stored as a strength of 0, with no flag of its own. The strength to return to
            // is kept in strength_when_on_: with 0.5 there, unticking stores 0 and ticking again
            // stores 0.5.
            edited_.relief.strength = relief_box_->Value() == B_CONTROL_ON ? strength_when_on_ : 0;
            changed(true);
            break;
        default:
            BWindow::MessageReceived(message);
            break;
    }
}

std::vector<colour_stop> &colours_window::selected_side() {
    return chaos_selected_ ? edited_.chaos : edited_.order;
}

void colours_window::picked(const BMessage &message) {
    const std::optional<rgb_color> colour = message.FindColor(BColourPicker::colour_field);
    if (!colour) return;
    // Must come before the bounds check: a default colouring gets its stops here, and the selected
    // stop is looked up among them.
    start_gradients();
    std::vector<colour_stop> &stops = selected_side();
    // Covers no_stop as well, which is the largest size_t and so never below the count of stops.
    if (selected_stop_ >= stops.size()) return;
    stops[selected_stop_].colour = {colour->red, colour->green, colour->blue};
    changed(message.FindBool(BColourPicker::final_field).value_or(true));
}

// Compares each bar with the position last seen, which show_edited also updates, so only moves
// made by the person count. Several bars moved since the last pulse make a single message.
void colours_window::poll_sliders() {
    bool moved = false;
    if (azimuth_bar_->Value() != last_azimuth_) {
        last_azimuth_ = azimuth_bar_->Value();
        edited_.relief.azimuth = last_azimuth_;
        moved = true;
    }
    if (altitude_bar_->Value() != last_altitude_) {
        last_altitude_ = altitude_bar_->Value();
        edited_.relief.altitude = last_altitude_;
        moved = true;
    }
    if (strength_bar_->Value() != last_strength_) {
        last_strength_ = strength_bar_->Value();
        // From the bar's steps to a strength: position 35 gives 0.35.
        strength_when_on_ = last_strength_ / strength_range;
        // Moving the strength turns relief on, or off at 0.
        edited_.relief.strength = strength_when_on_;
        moved = true;
    }
    if (moved) changed(true);
}

// Fills in only the two gradients; mapping, cycles, NaN colour and relief stay as edited. Once the
// colouring is no longer the default this does nothing, so it can be called before any edit.
void colours_window::start_gradients() {
    if (!edited_.is_default()) return;
    edited_.order = first_gradients().order;
    edited_.chaos = first_gradients().chaos;
}

void colours_window::strip_changed(const BMessage &message, bool chaos) {
    const std::optional<std::vector<platform::gradient_stop>> stops =
        BGradientStrip::StopsIn(message);
    if (!stops) return;
    const std::int32_t selected = message.FindInt32(BGradientStrip::selected_field).value_or(-1);
    // One stop at a time is the picker's, on either strip.
    chaos_selected_ = chaos;
    // A strip reports no selection as a negative number, which becomes no_stop.
    selected_stop_ = selected >= 0 ? static_cast<std::size_t>(selected) : no_stop;
    (chaos ? order_strip_ : chaos_strip_)->Select(-1);
    const auto change = static_cast<BGradientStrip::change>(
        message.FindInt32(BGradientStrip::change_field).value_or(0));
    const bool done = message.FindBool(BGradientStrip::final_field).value_or(true);
    // Before the comparison below, so that on a default colouring the strip's stops are compared
    // with the gradients it was showing.
    start_gradients();
    std::vector<colour_stop> taken = colouring_stops(*stops);
    if (change == BGradientStrip::change::selected || taken == selected_side()) {
        show_edited();
        // A drag that ends where it began still ends the drag.
        if (done && change != BGradientStrip::change::selected && target_ != nullptr)
            target_->PostMessage(MSG_COLOURING_SET);
        return;
    }
    selected_side() = std::move(taken);
    changed(done);
}

// The order matters: the gradients are filled in and the controls updated before the message goes
// out, so the target finds the finished colouring when it calls edited().
void colours_window::changed(bool done) {
    start_gradients();
    show_edited();
    if (target_ != nullptr) target_->PostMessage(done ? MSG_COLOURING_SET : MSG_COLOURING_EDITED);
}

void colours_window::show_edited() {
    mark_mapping();
    // The marked preset is the one the view shows, if any.
    const std::span<const colour_preset> presets = colour_presets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        // A gradient preset must equal the whole colouring, so any edit unmarks it. A classic
        // palette's preset is marked by the palette alone, and only while the colouring is the
        // default.
        const colour_preset &p = presets[i];
        const bool shown =
            p.palette < 0 ? p.colours == edited_ : edited_.is_default() && p.palette == palette_;
        BMenuItem *item = preset_menu_->ItemAt(static_cast<std::int32_t>(i));
        if (shown != item->IsMarked()) item->SetMarked(shown);
    }
    const colouring &gradients = edited_.is_default() ? first_gradients() : edited_;
    order_strip_->SetStops(strip_stops(gradients.order));
    // The colours come from the painter itself, so the strip shows a gradient just as the image
    // blends it.
    order_strip_->SetColours(gradient_colours(gradients.order));
    chaos_strip_->SetStops(strip_stops(gradients.chaos));
    chaos_strip_->SetColours(gradient_colours(gradients.chaos));
    const std::vector<colour_stop> &stops = chaos_selected_ ? gradients.chaos : gradients.order;
    // A colouring with fewer stops (Back, a preset) leaves the picker no stop to edit.
    if (selected_stop_ >= stops.size()) selected_stop_ = no_stop;
    if (selected_stop_ < stops.size()) {
        // The picker's own changes are shown already; set again, a grey would lose its hue.
        const rgb_triple c = stops[selected_stop_].colour;
        const rgb_color shown = picker_->Value();
        if (shown.red != c.red || shown.green != c.green || shown.blue != c.blue)
            picker_->SetValue(rgb_color{c.red, c.green, c.blue, 255});
    }
    cycles_field_->SetText(std::to_string(edited_.cycles).c_str());
    nan_field_->SetText(hex_text(edited_.nan_colour).c_str());
    const relief_light &light = edited_.relief;
    relief_box_->SetValue(light.strength > 0 ? B_CONTROL_ON : B_CONTROL_OFF);
    azimuth_bar_->show_value(static_cast<float>(light.azimuth), degrees_value_text(light.azimuth));
    altitude_bar_->show_value(static_cast<float>(light.altitude),
                              degrees_value_text(light.altitude));
    // With relief off the bar shows the strength that ticking the box would bring, not 0.
    const double strength = light.strength > 0 ? light.strength : strength_when_on_;
    strength_bar_->show_value(static_cast<float>(strength * strength_range),
                              strength_text(static_cast<float>(strength * strength_range)));
    // Read back from the bars instead of taken from edited_: if a bar held a value other than the
    // one it was given, poll_sliders would otherwise see a move and write it over the colouring.
    last_azimuth_ = azimuth_bar_->Value();
    last_altitude_ = altitude_bar_->Value();
    last_strength_ = strength_bar_->Value();
}

// The menu is in radio mode, so marking this item clears the mark of the one before.
void colours_window::mark_mapping() {
    mapping_menu_->ItemAt(static_cast<std::int32_t>(edited_.mapping))->SetMarked(true);
}
