// What the program should be showing: the test's own copy of the master fractal record, moved
// by the engine's own zoom as the user's actions move the program's, and the image kestrova-render
// gives for it, through the palette and the screen's colour map.
#pragma once

#include <string>
#include <vector>

#include "engine/jfractal.h"
#include "tests/e2e/kestrova/rgb_image.h"

namespace kestrova_e2e {

// The colour on screen of exponent slot `slot` under palette `palette` (0..3): the ramp's colour,
// its nearest entry in the screen's colour map, and that entry's colour.
rgb screen_colour(int palette, int slot);

// The number of worker threads the program uses when it may run on `cpus`.
int worker_count(const std::vector<int> &cpus);

class view_model {
  public:
    static constexpr int image_size = 384;

    // A model of the program at start; kestrova-render is run on `cpus` with `threads` workers.
    view_model(std::string render_binary, std::vector<int> cpus, int threads);

    // The zoom that a band dragged over image pixels left..right, top..bottom makes: the
    // region narrowed to the band as selected.
    void zoom_to_band(int left, int top, int right, int bottom);
    // A shift-click: twice the region about its centre.
    void zoom_out();
    void set_iterations(int n);
    void set_palette(int palette);
    enum class slider { morph, first_x, contrast };
    // A slider of the control window at position p (0..200).
    void set_slider(slider which, int p);

    // The rows that the view's status line, the selection's corners, may cover. The view draws
    // it over the image at its pen: on the view's top edge at start, where only descenders
    // show, and with its baseline on row 50 once a zoom has moved the pen there.
    row_band status_rows() const;
    // The image as the screen should show it; empty, with the reason in *error, if
    // kestrova-render failed.
    rgb_image expected(std::string *error) const;

  private:
    // The options kestrova-render takes for this view, without the output.
    std::vector<std::string> render_arguments() const;
    // Runs one pass over a scratch image, as the program's next computation does, so that the
    // record holds the clamped region and the spans that the next zoom starts from.
    void compute();

    std::string render_binary_;
    std::vector<int> cpus_;
    int threads_;
    int palette_ = 0;
    int status_baseline_ = 0;
    JFRACTAL master_;
    std::vector<char> scratch_;
};

}  // namespace kestrova_e2e
