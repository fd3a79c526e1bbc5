// What the program should be showing: the shared model of the view, moved as the user's actions
// move the program's, and the image kestrova-render gives for it, through the palette and the
// screen's colour map.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/kestrova/rgb_image.h"
#include "tests/model/view_model.h"

namespace kestrova_e2e {

// The number of worker threads the program uses when it may run on `cpus`.
int worker_count(const std::vector<int> &cpus);

class screen_model {
  public:
    static constexpr int image_size = 384;

    // A model of the program at start; kestrova-render is run on `cpus` with `threads` workers.
    screen_model(std::string render_binary, std::vector<int> cpus, int threads);

    // The person's actions so far. Zooms in go through zoom_to_band, which also moves the pen.
    view_model model;

    // The zoom that a band dragged over image pixels left..right, top..bottom makes.
    void zoom_to_band(int left, int top, int right, int bottom);

    // The rows that the view's status line, the selection's corners, may cover. The view draws
    // it over the image at its pen: on the view's top edge at start, where only descenders
    // show, and with its baseline on row 50 once a zoom has moved the pen there.
    row_band status_rows() const;
    // The image as the screen should show it; empty, with the reason in *error, if
    // kestrova-render failed.
    // The image kestrova-render gives for these view options (those of a copied command but for
    // the program's name and the file), in the palette's screen colours.
    rgb_image expected_for(const std::vector<std::string> &options, std::string *error) const;
    rgb_image expected(std::string *error) const;
    // kestrova-render's PNG of the view, read back; empty, with the reason in error, if it failed.
    rgb_image rendered_png(std::string *error) const;

  private:
    // The options kestrova-render takes for this view, without the output.
    std::vector<std::string> render_arguments() const;

    std::string render_binary_;
    std::vector<int> cpus_;
    int threads_;
    int status_baseline_ = 0;
};

}  // namespace kestrova_e2e
