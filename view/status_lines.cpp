// The panel's lines that say where the image is: the region, the zoom against the start-up view,
// the rates under the pointer and the time the last image took.
#include "view/show_bit.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/app/message.h"
#include "platform/interface/window.h"
#include "view/panel_text.h"
#include "view/pixel_rates.h"
#include "view/relayed_label.h"
#include "view/render_globals.h"

namespace {

// Below the Warm-up field, one line every 13 pixels.
constexpr float first_line_top = 254;
// Each label is 11 high, which leaves a gap of 2: the first spans 254 to 265 and the second starts
// at 267.
constexpr float line_spacing = 13;

}  // namespace

// Creates the labels from the top down, with time_line last, then has show_status fill them.
void TShowBit::add_status_lines() {
    float top = first_line_top;
    for (relayed_label **line :
         {&a_range_line, &b_range_line, &zoom_line, &pointer_line, &time_line}) {
        *line = new relayed_label(BRect(10, top, 290, top + 11), "status");
        control_window->AddChild(*line);
        top += line_spacing;
    }
    show_status();
}

// Builds all the texts afresh, then relays them only if one differs from what is shown. inspect
// runs even while there are no labels.
void TShowBit::show_status() {
    inspect();
    // time_line is the last label add_status_lines creates, so once it is set the other pointers
    // are set too.
    if (time_line == nullptr) return;
    const computed_region region = computed_region_of(started_view, size_x, size_y);
    std::string pointed;
    // Rounding down keeps a pointer just outside the image out: -0.5 becomes -1 and fails the
    // test, where a bare cast to int would give column 0.
    const float column = std::floor(pointer.x);
    const float row = std::floor(pointer.y);
    if (column >= 0 && row >= 0 && column < size_x && row < size_y) {
        const pixel_rates rates = rates_of_pixel(started_view, size_x, size_y, cpucount,
                                                 static_cast<int>(column), static_cast<int>(row));
        pointed = pointer_text(rates.a, rates.b, region.a_step, region.b_step);
    }
    // The order here must match that of the lines array below, since texts and labels are paired
    // by index.
    const std::vector<std::string> status{
        range_text('a', region.a_min, region.a_max),
        range_text('b', region.b_min, region.b_max),
        (zoom_stopped ? zoom_limit_text : zoom_text)(region.a_max - region.a_min,
                                                     region.b_max - region.b_min),
        pointed,
        last_computation_time ? computation_time_text(*last_computation_time) : std::string(),
    };
    if (status == shown_status) return;
    shown_status = status;
    relayed_label *const lines[] = {a_range_line, b_range_line, zoom_line, pointer_line, time_line};
    for (std::size_t i = 0; i < status.size(); ++i) lines[i]->relay(status[i]);
    control_window->PostMessage(B_PULSE);
}

// The position is kept, so a later show_status gives the rates under a resting pointer even after
// the view has changed.
void TShowBit::MouseMoved(BPoint where, std::uint32_t) {
    pointer = where;
    show_status();
}
