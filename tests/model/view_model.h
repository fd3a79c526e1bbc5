// What a person has done to the explorer, kept as the parameters its view must end up with. The
// region moves by the zoom rule written out here, not by the engine's own zoom, so that a fault
// there shows as a difference.
#pragma once

#include <string>

#include "engine/lyap_view.h"
#include "platform/interface/geometry.h"
#include "tools/render_options.h"

// The three sliders of the control window, by their order there.
enum class slider_bar { morph, first_x, contrast };

// The parameter of a slider at position p (0..200): Morph p / 100, First X p / 200, Contrast
// 128 x (p / 100)^4.
double slider_value(slider_bar bar, int position);

// A mirror of the view's master record and of the choices around it, changed as the person's
// actions change the program: the test applies each action here once the program has taken it.
class view_model {
  public:
    // The computed size, size_x by size_y.
    int width() const { return width_; }
    int height() const { return height_; }
    int iterations() const { return view_.iterations; }
    int palette() const { return view_.palette; }
    int position(slider_bar bar) const { return positions_[static_cast<int>(bar)]; }
    // The master record's view with the palette chosen: the program starts with the defaults.
    const lyap_view &view() const { return view_; }

    // A computation has run to its end at the current size: the pass clamped the region to
    // 1e-307 below and 8.0 above and stored its spans, from which the next zoom works.
    void computed();

    // Each returns whether the program restarts its computation for the action.
    bool set_iterations(int n);
    bool set_palette(int p);
    // What Enter in the panel's fields applies: the letters in capitals, and the warm-up steps.
    bool set_sequence(const std::string &letters);
    bool set_warm_up(int steps);
    bool resize(int width, int height);
    bool move_slider(slider_bar bar, int position);
    // A press at anchor released at pointer (view coordinates): a zoom when the band is at least
    // 4 pixels high. Presses count only while no computation runs, so the last one has ended;
    // both zooms start from what its pass left.
    bool drag(BPoint anchor, BPoint pointer);
    // The zoom onto a band as the view stores it (ordered, inside the image), which puts the
    // Morph and First X sliders where they stand nearest the zoomed values; false, changing
    // nothing, where the engine's limit stops it because pixels would share rates.
    bool zoom(BRect band);
    bool zoom_out();
    // "Lyapunov Space": the start-up view but for the palette, and the bars centred.
    bool lyapunov_space();

    // The band the view stores for a drag, ordered and inside the image, or no selection
    // (all four -1000) when it is too small to keep.
    BRect band(BPoint anchor, BPoint pointer) const;

    // The view the program must show, for kestrova-render's renderer.
    render_options expected() const;

  private:
    int limit_h(int x) const;
    int limit_v(int y) const;

    lyap_view view_;
    // As the last pass stored them; a zoom works from these, not from the bounds.
    double a_span_ = view_.a_max - view_.a_min;
    double b_span_ = view_.b_max - view_.b_min;
    int width_ = 384;
    int height_ = 384;
    int positions_[3] = {100, 100, 100};
};
