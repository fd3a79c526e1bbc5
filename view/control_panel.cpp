// The control panel: the "Lyap controls" window whose sliders steer Morph, First X and Contrast,
// whose fields take the rate sequence and warm-up (sequence_controls.cpp), and whose last lines
// say where the image is (status_lines.cpp).
#include "view/show_bit.h"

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

std::string morph_number_text(float position) {
    return morph_text(morph_at(position, panel_slider_range));
}

std::string firstx_number_text(float position) {
    return first_x_text(first_x_at(position, panel_slider_range));
}

std::string contrast_number_text(float position) {
    return contrast_text(contrast_at(position, panel_slider_range));
}

// The number's label, right of the bar on the bar's own rows.
BStringView *number_beside(BRect bar) {
    return new BStringView(BRect(bar.right + 8, bar.top, bar.right + 100, bar.bottom), "number", "",
                           B_FOLLOW_LEFT, B_WILL_DRAW);
}

}  // namespace

void TShowBit::docontrol() {
    slider_range = panel_slider_range;
    const auto range = static_cast<float>(slider_range);
    const BRect panel_frame(500, 100, 800, 391);
    control_window = new BWindow(panel_frame, "Lyap controls", B_TITLED_WINDOW, B_NOT_CLOSABLE,
                                 B_CURRENT_WORKSPACE);
    // Nothing in the panel follows its size: it stays as big as its contents.
    control_window->SetSizeLimits(panel_frame.Width(), panel_frame.Width(), panel_frame.Height(),
                                  panel_frame.Height());

    const BRect morph_frame(10, 50, 190, 64);
    morph_number = number_beside(morph_frame);
    morph_bar =
        new numbered_bar(morph_frame, "scroll21", 0, range, morph_number, morph_number_text);
    control_window->AddChild(morph_bar);
    control_window->AddChild(label(BRect(10, 40, 190, 50), "Morph"));
    const BRect firstx_frame(10, 80, 190, 94);
    firstx_number = number_beside(firstx_frame);
    firstx_bar =
        new numbered_bar(firstx_frame, "scroll22", 0, range, firstx_number, firstx_number_text);
    control_window->AddChild(firstx_bar);
    control_window->AddChild(label(BRect(10, 70, 190, 80), "First X"));
    const BRect contrast_frame(10, 110, 190, 124);
    contrast_number = number_beside(contrast_frame);
    contrast_bar = new numbered_bar(contrast_frame, "scroll23", 0, range, contrast_number,
                                    contrast_number_text);
    control_window->AddChild(contrast_bar);
    control_window->AddChild(label(BRect(10, 100, 190, 110), "Contrast"));
    info_label = label(BRect(50, 10, 150, 40), "");
    control_window->AddChild(info_label);
    buffered_box = new BCheckBox(BRect(10, 140, 190, 150), "buffered", "Buffered update", nullptr,
                                 B_FOLLOW_LEFT, B_WILL_DRAW);
    buffered_box->SetValue(B_CONTROL_OFF);
    control_window->AddChild(buffered_box);
    add_sequence_fields();
    for (BStringView *number : {morph_number, firstx_number, contrast_number})
        control_window->AddChild(number);
    add_status_lines();

    setcontrols();
    control_window->Show();
}

void TShowBit::setcontrols() {
    // Once the panel is shown its own thread owns the bars; its lock holds that thread off.
    control_window->Lock();
    const auto centre = static_cast<float>(slider_range / 2);
    for (BScrollBar *bar : {morph_bar, firstx_bar, contrast_bar}) {
        bar->SetProportion(0.1f);
        static_cast<numbered_bar *>(bar)->show_position(centre);
    }
    lyap_view shown;
    master->store_view(shown);
    show_sequence(shown);
    control_window->Unlock();
}

void TShowBit::set_controls_to(const lyap_view &view) {
    const auto pm = static_cast<float>(morph_position(view.morph, slider_range));
    const auto pf = static_cast<float>(first_x_position(view.first_x, slider_range));
    const auto pc = static_cast<float>(contrast_position(view.contrast, slider_range));
    control_window->Lock();
    static_cast<numbered_bar *>(morph_bar)->show_value(pm, morph_text(view.morph));
    static_cast<numbered_bar *>(firstx_bar)->show_value(pf, first_x_text(view.first_x));
    static_cast<numbered_bar *>(contrast_bar)->show_value(pc, contrast_text(view.contrast));
    show_sequence(view);
    control_window->Unlock();
    last_morph = static_cast<std::int32_t>(pm);
    last_firstx = static_cast<std::int32_t>(pf);
    last_contrast = static_cast<std::int32_t>(pc);
}

void TShowBit::shouldweredraw() {
    // Buffered mode holds moves back while a computation is under way.
    if (running && buffered_box->Value() == B_CONTROL_ON) return;

    const double pm = morph_bar->Value();
    const double pf = firstx_bar->Value();
    const double pc = contrast_bar->Value();
    const bool morph_moved = pm != last_morph;
    const bool firstx_moved = pf != last_firstx;
    const bool contrast_moved = pc != last_contrast;
    if (!morph_moved && !firstx_moved && !contrast_moved) return;

    // Worker 0 renders from the master itself, so no worker may run while it is written.
    stop();
    if (morph_moved) {
        master->morph = morph_at(pm, slider_range);
        last_morph = static_cast<std::int32_t>(pm);
    }
    if (firstx_moved) {
        master->first_x = first_x_at(pf, slider_range);
        last_firstx = static_cast<std::int32_t>(pf);
    }
    if (contrast_moved) {
        master->contrast = contrast_at(pc, slider_range);
        last_contrast = static_cast<std::int32_t>(pc);
    }
    restart();
}
