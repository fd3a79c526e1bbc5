// The control panel: the "Lyap controls" window whose sliders steer Morph, First X, Contrast and
// the rate c,
// whose fields take the rate sequence and warm-up (sequence_controls.cpp), and whose last lines
// say where the image is (status_lines.cpp).
#include "view/show_bit.h"

#include <iterator>
#include <string>

#include "engine/jfractal.h"
#include "platform/controls/check_box.h"
#include "platform/controls/string_view.h"
#include "platform/interface/window.h"
#include "view/numbered_bar.h"
#include "view/panel_text.h"
#include "view/slider_scale.h"

namespace {

BStringView *label(BRect frame, const char *text) {
    return new BStringView(frame, "hmm", text, B_FOLLOW_LEFT, B_WILL_DRAW);
}

// The bars' positions run over 200 steps.
constexpr std::int32_t panel_slider_range = 200;

// One slider of the panel: its label and name, the view's value it steers with the scale between
// the two (slider_scale.h) and the text of that value, and the view's fields that hold the bar,
// the number beside it and the position last applied.
struct slider_descriptor {
    const char *label;
    const char *name;
    double lyap_view::*value;
    double (*value_at)(double position, std::int32_t range);
    double (*position_of)(double value, std::int32_t range);
    std::string (*text)(double value);
    BScrollBar *TShowBit::*bar;
    BStringView *TShowBit::*number;
    std::int32_t TShowBit::*last;
};

// Top to bottom.
constexpr slider_descriptor sliders[] = {
    {"Morph", "scroll21", &lyap_view::morph, morph_at, morph_position, morph_text,
     &TShowBit::morph_bar, &TShowBit::morph_number, &TShowBit::last_morph},
    {"First X", "scroll22", &lyap_view::first_x, first_x_at, first_x_position, first_x_text,
     &TShowBit::firstx_bar, &TShowBit::firstx_number, &TShowBit::last_firstx},
    {"Contrast", "scroll23", &lyap_view::contrast, contrast_at, contrast_position, contrast_text,
     &TShowBit::contrast_bar, &TShowBit::contrast_number, &TShowBit::last_contrast},
    // The rate of the sequence's C-steps; a sequence without C does not depend on it.
    {"C", "scroll24", &lyap_view::c, c_at, c_position, c_text, &TShowBit::c_bar,
     &TShowBit::c_number, &TShowBit::last_c},
};

// What the number beside a slider shows for a position of its bar.
template <std::size_t slider>
std::string number_text(float position) {
    const slider_descriptor &s = sliders[slider];
    return s.text(s.value_at(position, panel_slider_range));
}

constexpr std::string (*number_texts[])(float) = {number_text<0>, number_text<1>, number_text<2>,
                                                  number_text<3>};
static_assert(std::size(number_texts) == std::size(sliders));

// The number's label, right of the bar on the bar's own rows.
BStringView *number_beside(BRect bar) {
    return new BStringView(BRect(bar.right + 8, bar.top, bar.right + 100, bar.bottom), "number", "",
                           B_FOLLOW_LEFT, B_WILL_DRAW);
}

}  // namespace

void TShowBit::docontrol() {
    slider_range = panel_slider_range;
    const auto range = static_cast<float>(slider_range);
    const BRect panel_frame(500, 100, 800, 421);
    control_window = new BWindow(panel_frame, "Lyap controls", B_TITLED_WINDOW, B_NOT_CLOSABLE,
                                 B_CURRENT_WORKSPACE);
    // Nothing in the panel follows its size: it stays as big as its contents.
    control_window->SetSizeLimits(panel_frame.Width(), panel_frame.Width(), panel_frame.Height(),
                                  panel_frame.Height());

    // Each slider's label is the 10 pixels above its bar, and the next slider is 30 lower.
    for (std::size_t i = 0; i < std::size(sliders); ++i) {
        const slider_descriptor &s = sliders[i];
        const float top = 50 + 30 * static_cast<float>(i);
        const BRect frame(10, top, 190, top + 14);
        this->*s.number = number_beside(frame);
        this->*s.bar = new numbered_bar(frame, s.name, 0, range, this->*s.number, number_texts[i]);
        control_window->AddChild(this->*s.bar);
        control_window->AddChild(label(BRect(10, top - 10, 190, top), s.label));
    }
    info_label = label(BRect(50, 10, 150, 40), "");
    control_window->AddChild(info_label);
    buffered_box = new BCheckBox(BRect(10, 170, 190, 180), "buffered", "Buffered update", nullptr,
                                 B_FOLLOW_LEFT, B_WILL_DRAW);
    buffered_box->SetValue(B_CONTROL_OFF);
    control_window->AddChild(buffered_box);
    add_sequence_fields();
    for (const slider_descriptor &s : sliders) control_window->AddChild(this->*s.number);
    add_status_lines();

    setcontrols();
    control_window->Show();
}

void TShowBit::setcontrols() {
    // Once the panel is shown its own thread owns the bars; its lock holds that thread off.
    control_window->Lock();
    // Each bar at the start-up view's value: the middle for all but C, whose 3 is three quarters
    // along. The next poll applies what differs from the positions last applied.
    const lyap_view start;
    for (const slider_descriptor &s : sliders) {
        BScrollBar *bar = this->*s.bar;
        bar->SetProportion(0.1f);
        static_cast<numbered_bar *>(bar)->show_position(
            static_cast<float>(s.position_of(start.*s.value, slider_range)));
    }
    lyap_view shown;
    master->store_view(shown);
    show_sequence(shown);
    control_window->Unlock();
}

void TShowBit::set_controls_to(const lyap_view &view) {
    control_window->Lock();
    for (const slider_descriptor &s : sliders) {
        const auto position = static_cast<float>(s.position_of(view.*s.value, slider_range));
        static_cast<numbered_bar *>(this->*s.bar)->show_value(position, s.text(view.*s.value));
        this->*s.last = static_cast<std::int32_t>(position);
    }
    show_sequence(view);
    control_window->Unlock();
}

void TShowBit::shouldweredraw() {
    // Buffered mode holds moves back while a computation is under way.
    if (running && buffered_box->Value() == B_CONTROL_ON) return;

    lyap_view view = current_view();
    bool moved = false;
    for (const slider_descriptor &s : sliders) {
        const double position = (this->*s.bar)->Value();
        if (position == this->*s.last) continue;
        view.*s.value = s.value_at(position, slider_range);
        this->*s.last = static_cast<std::int32_t>(position);
        moved = true;
    }
    if (moved) show_view(view, view_source::slider);
}

std::uint64_t TShowBit::slider_presses() const {
    std::uint64_t presses = 0;
    for (const slider_descriptor &s : sliders)
        presses += static_cast<const numbered_bar *>(this->*s.bar)->presses();
    return presses;
}
