// lyap_view: what defines a Lyapunov image apart from its size. Its initialisers are the
// start-up view of the program and the defaults of kestrova-render.
#pragma once

#include <cstdint>

// A plain value: the region of rates, the sequence length, Morph, First X, Contrast, the palette
// and the terms a zoom moves Morph and First X along. JFRACTAL is loaded from it and read back
// into it; kestrova-render's options and an image's text chunks hold one.
struct lyap_view {
    double a_min = 2.0;
    double a_max = 4.0;
    double b_min = 2.0;
    double b_max = 4.0;
    std::int32_t iterations = 16;
    double morph = 1.0;
    double first_x = 0.5;
    double contrast = 128.0;
    // One of the four colour ramps, 0 to 3.
    std::int32_t palette = 0;
    // How Morph and First X change across the region, per whole width and height. No pixel
    // depends on them, only the next zoom's Morph and First X, so kestrova-render, which never
    // zooms, neither takes nor stores them: a view it renders always has these.
    double morph_skew_x = 0.0;
    double morph_skew_y = 0.0;
    double first_x_skew_x = 0.1;
    double first_x_skew_y = 0.2;

    bool operator==(const lyap_view &) const = default;
};
