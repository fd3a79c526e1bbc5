// The control panel: the "Lyap controls" window whose sliders steer Morph, First X and Contrast,
// and whose fields take the rate sequence and warm-up (sequence_controls.cpp).
#include "view/show_bit.h"

#include <algorithm>
#include <cmath>

#include "engine/jfractal.h"
#include "platform/controls/check_box.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/string_view.h"
#include "platform/interface/window.h"
#include "view/show_bit.h"

namespace {

BStringView *label(BRect frame, const char *text) {
    return new BStringView(frame, "hmm", text, B_FOLLOW_LEFT, B_WILL_DRAW);
}

}  // namespace

void TShowBit::docontrol() {
    slider_range = 200;
    const auto range = static_cast<float>(slider_range);
    control_window = new BWindow(BRect(500, 100, 700, 318), "Lyap controls", B_TITLED_WINDOW,
                                 B_NOT_CLOSABLE, B_CURRENT_WORKSPACE);

    morph_bar = new BScrollBar(BRect(10, 50, 190, 64), "scroll21", nullptr, 0, range, B_HORIZONTAL);
    control_window->AddChild(morph_bar);
    control_window->AddChild(label(BRect(10, 40, 190, 50), "Morph"));
    firstx_bar =
        new BScrollBar(BRect(10, 80, 190, 94), "scroll22", nullptr, 0, range, B_HORIZONTAL);
    control_window->AddChild(firstx_bar);
    control_window->AddChild(label(BRect(10, 70, 190, 80), "First X"));
    contrast_bar =
        new BScrollBar(BRect(10, 110, 190, 124), "scroll23", nullptr, 0, range, B_HORIZONTAL);
    control_window->AddChild(contrast_bar);
    control_window->AddChild(label(BRect(10, 100, 190, 110), "Contrast"));
    info_label = label(BRect(50, 10, 150, 40), "");
    control_window->AddChild(info_label);
    buffered_box = new BCheckBox(BRect(10, 140, 190, 150), "buffered", "Buffered update", nullptr,
                                 B_FOLLOW_LEFT, B_WILL_DRAW);
    buffered_box->SetValue(B_CONTROL_OFF);
    control_window->AddChild(buffered_box);
    add_sequence_fields();

    setcontrols();
    control_window->Show();
}

void TShowBit::setcontrols() {
    // Once the panel is shown its own thread owns the bars; its lock holds that thread off.
    control_window->Lock();
    const auto centre = static_cast<float>(slider_range / 2);
    for (BScrollBar *bar : {morph_bar, firstx_bar, contrast_bar}) {
        bar->SetProportion(0.1f);
        bar->SetValue(centre);
    }
    show_sequence();
    control_window->Unlock();
}

void TShowBit::set_controls_to(const lyap_view &view) {
    // The inverses of the mappings shouldweredraw applies, rounded to the nearest step.
    const double half_range = slider_range / 2;
    const auto position = [this](double value) {
        return static_cast<float>(std::clamp(std::round(value), 0.0, double(slider_range)));
    };
    const float pm = position(view.morph * half_range);
    const float pf = position(view.first_x * slider_range);
    const float pc =
        position(std::sqrt(std::sqrt(std::max(view.contrast, 0.0) / 128.0)) * half_range);
    control_window->Lock();
    morph_bar->SetValue(pm);
    firstx_bar->SetValue(pf);
    contrast_bar->SetValue(pc);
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
    const double half_range = slider_range / 2;
    if (morph_moved) {
        master->morph = pm / half_range;
        last_morph = static_cast<std::int32_t>(pm);
    }
    if (firstx_moved) {
        master->first_x = pf / slider_range;
        last_firstx = static_cast<std::int32_t>(pf);
    }
    if (contrast_moved) {
        const double x = pc / half_range;
        const double square = x * x;
        master->contrast = 128.0 * (square * square);
        last_contrast = static_cast<std::int32_t>(pc);
    }
    restart();
}
