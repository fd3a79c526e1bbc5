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

void TShowBit::show_view(const lyap_view &view, view_source source) {
    // Worker 0 renders from the master itself, so no worker may run while it is written.
    stop();
    master->load_view(view);
    iter = view.iterations;
    build_palette(view.palette);
    if (source == view_source::elsewhere) {
        set_controls_to(view);
        selection = no_selection;
    }
    if (source == view_source::panel) {
        restart();
    } else {
        fractal();
    }
    if (view_shown) view_shown(current_view());
}

void TShowBit::select_lyapunov_space() {
    stop();
    master->fractal_type = lyapunov_space_type;
    master->reset();
    lyap_view start;
    start.palette = palette_type;
    show_view(start);
}

void TShowBit::select_no_fractal() {
    stop();
    master->fractal_type = no_fractal_type;
    redraw_fractal();
}
