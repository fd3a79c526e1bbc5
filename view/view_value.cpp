// The view as a value: reading the one shown and showing another, for saving, opening and
// going back.
#include "engine/jfractal.h"
#include "view/show_bit.h"

lyap_view TShowBit::current_view() const {
    lyap_view view = started_view;
    if (!running) master->store_view(view);
    view.palette = palette_type;
    return view;
}

void TShowBit::show_view(const lyap_view &view) {
    stop();
    master->load_view(view);
    iter = view.iterations;
    set_controls_to(view);
    // set_palette starts the computation once the table is built; the selection goes first.
    selection = no_selection;
    set_palette(view.palette);
}
