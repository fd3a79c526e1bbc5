// lyap_view: what defines a Lyapunov image apart from its size. Its initialisers are the
// start-up view of the program and the defaults of kestrova-render.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/colouring.h"

// A plain value: the region of rates, the sequence length, the rate sequence and its warm-up,
// Morph, First X, Contrast, the palette, the colouring and the terms a zoom moves Morph and First X
// along. JFRACTAL is loaded from it and read back into it; kestrova-render's options and an image's
// text chunks hold one.
struct lyap_view {
    double a_min = 2.0;
    double a_max = 4.0;
    double b_min = 2.0;
    double b_max = 4.0;
    // The third rate, the same at every pixel of an image: the rate of a sequence's C-steps,
    // clamped as a and b are. The images through the 3-D Lyapunov space are slices at one c.
    double c = 3.0;
    std::int32_t iterations = 16;
    // Which rate each step uses, 'A', 'B' or 'C', over and over, and how many steps move x before
    // any is measured (docs/algorithm.md): 1 to max_sequence_length capitals, 0 to max_warm_up.
    std::string sequence = "AB";
    // What the person wrote for the sequence when it was not its letters: a shorthand such as
    // (AB)40C or a generator such as thue-morse:64 (engine/sequence_text.h), which expands to
    // `sequence`. Empty where the letters were written out. No exponent depends on it.
    std::string sequence_text{};
    std::int32_t warm_up = 0;
    double morph = 1.0;
    double first_x = 0.5;
    double contrast = 128.0;
    // One of the four colour ramps, 0 to 3.
    std::int32_t palette = 0;
    // How the exponents are coloured; the default is the palette's slots. Like the palette, no
    // exponent depends on it: a change of colouring alone recolours what is computed.
    colouring colours{};
    // How Morph and First X change across the region, per whole width and height. No pixel
    // depends on them, only the next zoom's Morph and First X, so kestrova-render, which never
    // zooms, neither takes nor stores them: a view it renders always has these.
    double morph_skew_x = 0.0;
    double morph_skew_y = 0.0;
    double first_x_skew_x = 0.1;
    double first_x_skew_y = 0.2;

    static constexpr std::int32_t max_sequence_length = 65536;
    static constexpr std::int32_t max_warm_up = 65536;

    bool operator==(const lyap_view &) const = default;
};

// The view with what no exponent depends on (the palette, the colouring and the skew terms) as
// the start-up view has it: two views give the same exponents at a size exactly when these agree.
inline lyap_view exponent_view(lyap_view view) {
    const lyap_view start;
    view.palette = start.palette;
    view.colours = start.colours;
    view.sequence_text = start.sequence_text;
    view.morph_skew_x = start.morph_skew_x;
    view.morph_skew_y = start.morph_skew_y;
    view.first_x_skew_x = start.first_x_skew_x;
    view.first_x_skew_y = start.first_x_skew_y;
    return view;
}

// The rate sequence that `letters` spell, A, B and C in either case, in capitals; empty if they
// spell none: no letters, more than lyap_view::max_sequence_length, or any other character.
inline std::string sequence_in_capitals(std::string_view letters) {
    if (letters.size() > static_cast<std::size_t>(lyap_view::max_sequence_length)) {
        return {};
    }
    std::string capitals;
    capitals.reserve(letters.size());
    for (const char letter : letters) {
        const char capital =
            letter >= 'a' && letter <= 'c' ? static_cast<char>(letter - 'a' + 'A') : letter;
        if (capital != 'A' && capital != 'B' && capital != 'C') {
            return {};
        }
        capitals += capital;
    }
    return capitals;
}
