// The view as a value: reading the one shown and showing another, for saving, opening and
// going back.
#include "engine/jfractal.h"
#include "engine/sequence_text.h"
#include "view/colour_image.h"
#include "view/colours_window.h"
#include "view/navigation.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

// Whether two views compute the same exponents and slots: all but their colourings alike.
bool same_computation(lyap_view a, const lyap_view &b) {
    a.colours = b.colours;
    return a == b;
}

}  // namespace

lyap_view TShowBit::current_view() const {
    lyap_view view = started_view;
    if (!running) master->store_view(view);
    view.palette = palette_type;
    view.colours = shown_colouring;
    view.sequence_text = shown_sequence_text;
    return view;
}

void TShowBit::show_view(const lyap_view &asked, view_source source) {
    // A text is the view's only while it gives the view's letters: one that a change of the
    // letters left behind is dropped.
    lyap_view view = asked;
    if (expand_sequence(view.sequence_text).letters != view.sequence) view.sequence_text.clear();
    const lyap_view shown = current_view();
    // The Colours window changes the colouring alone, even when it sends the colouring shown.
    const bool recolour = (view.colours != shown.colours || source == view_source::colours) &&
                          same_computation(view, shown) &&
                          master->fractal_type == lyapunov_space_type;
    shown_colouring = view.colours;
    shown_sequence_text = view.sequence_text;
    coloured->set_view(view);
    colours_stale = true;
    if (source != view_source::colours) colour_window->show_colouring(view);
    if (recolour) {
        // The workers, if any still run, go on: only the colours of what they store change. The
        // image is drawn as the pulse draws it.
        drawit();
        if (view_shown) view_shown(current_view(), source);
        return;
    }
    // Only a finished image lends its pixels to the next.
    const bool finished = !running;
    // Worker 0 renders from the master itself, so no worker may run while it is written.
    stop();
    master->load_view(view);
    iter = view.iterations;
    build_palette(view.palette);
    if (source == view_source::elsewhere || source == view_source::navigation) {
        set_controls_to(view);
        selection = no_selection;
    }
    if (source == view_source::navigation && master->fractal_type == lyapunov_space_type) {
        if (finished) next_kept = pixels_kept(shown, view, size_x, size_y, cpucount);
        if (!next_kept && last_computation_time && *last_computation_time > coarse_first_after)
            next_coarse = coarse_images_of(view, size_x, size_y, cpucount);
        draw_preview(shown, view, next_kept.get());
    }
    if (source == view_source::panel || source == view_source::slider) {
        restart();
    } else {
        fractal();
    }
    // The preview at once, as the workers begin to replace it.
    if (source == view_source::navigation) drawit();
    if (view_shown) view_shown(current_view(), source);
}

void TShowBit::select_lyapunov_space() {
    stop();
    master->fractal_type = lyapunov_space_type;
    master->reset();
    lyap_view start;
    start.palette = palette_type;
    start.colours = shown_colouring;
    show_view(start);
}

void TShowBit::select_no_fractal() {
    stop();
    master->fractal_type = no_fractal_type;
    redraw_fractal();
}
