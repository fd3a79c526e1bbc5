// The Colours window: the colouring of the view, edited with a preset menu, the gradients of order
// and chaos, a colour picker for a stop, the mapping, cycles, the colour of NaN and relief.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/colouring.h"
#include "engine/lyap_view.h"
#include "platform/interface/window.h"

class BCheckBox;
class BColourPicker;
class BGradientStrip;
class BLooper;
class BMenu;
class BTextControl;
class numbered_bar;

// What the window sends its target when the person changes the colouring: MSG_COLOURING_EDITED
// while a drag is under way, MSG_COLOURING_SET for a change that is done (a release, a menu item,
// Enter in a field). The target reads the colouring with edited(). A preset chosen comes as
// MSG_COLOUR_PRESET, its place in colour_presets() in preset_field: a classic palette's preset
// sets the view's palette too.
inline constexpr std::uint32_t MSG_COLOURING_EDITED = 12290;
inline constexpr std::uint32_t MSG_COLOURING_SET = 12291;
inline constexpr std::uint32_t MSG_COLOUR_PRESET = 12292;
inline constexpr const char *preset_field = "preset";

class colours_window : public BWindow {
  public:
    static constexpr const char *title = "Colours";

    // Made hidden; Show() brings it up. Closing it hides it again.
    colours_window();

    // Where the person's changes go; null for nowhere. From any thread.
    void set_target(BLooper *target);
    // Every control shows the view's colouring, the one edited from now on, and the preset
    // menu marks the preset that is the view's colouring (and palette), if any; sends nothing.
    // From any thread.
    void show_colouring(const lyap_view &view);
    // The colouring as the person has set it. From any thread.
    colouring edited();

    bool QuitRequested() override;
    void MessageReceived(BMessage *message) override;
    // The sliders' moves, seen at each pulse of the window: a drag of a knob holds the window's
    // thread until its release, so each move seen is a change that is done.
    void poll_sliders();

  private:
    // The colouring edited changed: the controls follow it and the target hears of it.
    void changed(bool done);
    // The controls show edited_; the sliders' positions are taken as the last seen.
    void show_edited();
    void mark_mapping();
    // The gradient edited: order or chaos, as the person last chose.
    std::vector<colour_stop> &selected_side();
    // The default colouring has no gradients to edit: the first change starts from the first
    // gradient preset's, which the strips show meanwhile.
    void start_gradients();
    void picked(const BMessage &message);
    void strip_changed(const BMessage &message, bool chaos);

    static constexpr std::size_t no_stop = static_cast<std::size_t>(-1);
    BLooper *target_ = nullptr;
    colouring edited_;
    // The palette of the view shown, for the marks of the classic palettes' presets.
    std::int32_t palette_ = 0;
    BMenu *preset_menu_ = nullptr;
    BMenu *mapping_menu_ = nullptr;
    BGradientStrip *order_strip_ = nullptr;
    BGradientStrip *chaos_strip_ = nullptr;
    BColourPicker *picker_ = nullptr;
    // The stop the picker edits: a stop of the chaos side or of the order side.
    bool chaos_selected_ = false;
    std::size_t selected_stop_ = 0;
    BTextControl *cycles_field_ = nullptr;
    BTextControl *nan_field_ = nullptr;
    BCheckBox *relief_box_ = nullptr;
    numbered_bar *azimuth_bar_ = nullptr;
    numbered_bar *altitude_bar_ = nullptr;
    numbered_bar *strength_bar_ = nullptr;
    float last_azimuth_ = 0;
    float last_altitude_ = 0;
    float last_strength_ = 0;
    // The strength relief takes when it is turned on: the last one it had.
    double strength_when_on_ = 0.5;
};
