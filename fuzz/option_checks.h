// What every fuzz target that parses kestrova-render's options holds the outcome to: good
// options the renderer can take, or one short line of printable text naming what is wrong.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/render_options.h"

inline void require(bool holds, const char *what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

inline void check_outcome(const parse_outcome &parsed) {
    if (!parsed.error.empty()) {
        // Quoted names and values are cut, so no message comes near this.
        require(parsed.error.size() <= 2048, "an error of more than 2048 bytes");
        for (const char c : parsed.error) {
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
                    "an error with a raw control character");
        }
        return;
    }
    const render_options &o = parsed.options;
    if (o.help || o.version) return;
    require(o.width >= 1 && o.width <= 65536 && o.height >= 1 && o.height <= 65536, "a bad size");
    // Equal ends are taken: older versions saved such a region on zooming too deep.
    require(
        std::isfinite(o.view.a_min) && std::isfinite(o.view.a_max) && o.view.a_min <= o.view.a_max,
        "a bad a range");
    require(
        std::isfinite(o.view.b_min) && std::isfinite(o.view.b_max) && o.view.b_min <= o.view.b_max,
        "a bad b range");
    require(o.view.iterations >= 0 && o.view.iterations <= 65536 && o.view.iterations % 2 == 0,
            "a bad iteration count");
    require(!o.view.sequence.empty() && o.view.sequence.size() <= 256 &&
                o.view.sequence.find_first_not_of("AB") == std::string::npos,
            "a sequence the engine refuses");
    require(o.view.warm_up >= 0 && o.view.warm_up <= 65536, "a bad warm-up");
    require(std::isfinite(o.view.morph) && std::isfinite(o.view.first_x),
            "a Morph or First X not finite");
    require(std::isfinite(o.view.contrast) && o.view.contrast >= 0.0, "a bad contrast");
    require(o.view.palette >= 0 && o.view.palette <= 3, "a bad palette");
    require(o.threads >= 1 && o.threads <= 64, "a bad thread count");
    require(o.format == image_format::png || o.slots || o.view.palette <= 1, "colours in a pgm");
}
