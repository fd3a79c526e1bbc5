// What every fuzz target that parses kestrova-render's options holds the outcome to: good
// options the renderer can take, or one short line of printable text naming what is wrong.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sequence_text.h"
#include "tools/render_options.h"

// Turns what a parse returned into a pass or an abort, so that libFuzzer keeps the input that
// broke a rule. check_outcome is the entry: an outcome with an error has only its text checked,
// one asking for help or the version nothing more, and any other has its options checked field by
// field. Its colouring goes on to check_colouring, which hands each gradient to check_stops. Every
// rule ends in require, which prints the broken one and aborts at once.
inline void require(bool holds, const char *what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

// A gradient the painter can take: its stops' count, and positions from 0 to 1 in order.
inline void check_stops(const std::vector<colour_stop> &stops) {
    require(stops.size() >= static_cast<std::size_t>(colouring::min_stops) &&
                stops.size() <= static_cast<std::size_t>(colouring::max_stops),
            "a gradient with too few or too many stops");
    for (std::size_t i = 0; i < stops.size(); ++i) {
        // A NaN position fails here, as both comparisons are false for it.
        require(stops[i].position >= 0.0 && stops[i].position <= 1.0,
                "a stop's position outside 0 to 1");
        // The first stop has none before it, so i == 0 must be tested first. Equal neighbours
        // pass: 0, 0.5, 0.5, 1 is in order.
        require(i == 0 || stops[i].position >= stops[i - 1].position, "stops out of order");
    }
}

// The default colouring, or a whole one in colour: both gradients, and no slots or pgm.
inline void check_colouring(const render_options &o) {
    const colouring &c = o.view.colours;
    // Both gradients empty or both filled; this and the checks down to the relief bind the default
    // colouring too.
    require(c.order.empty() == c.chaos.empty(), "a colouring with one gradient");
    require(c.mapping == colour_mapping::linear || c.mapping == colour_mapping::exp ||
                c.mapping == colour_mapping::equalise,
            "a bad mapping");
    require(c.cycles >= 0 && c.cycles <= colouring::max_cycles, "a bad cycle count");
    require(c.relief.azimuth >= 0.0 && c.relief.azimuth <= 360.0 && c.relief.altitude >= 0.0 &&
                c.relief.altitude <= 90.0 && c.relief.strength >= 0.0 && c.relief.strength <= 1.0,
            "a bad relief");
    if (c.is_default()) return;
    check_stops(c.order);
    check_stops(c.chaos);
    require(!o.slots && o.format != image_format::pgm, "a colouring in slots or a pgm");
}

inline void check_outcome(const parse_outcome &parsed) {
    if (!parsed.error.empty()) {
        // Quoted names and values are cut, so no message comes near this.
        require(parsed.error.size() <= 2048, "an error of more than 2048 bytes");
        for (const char c : parsed.error) {
            // The cast matters where char is signed: byte 0xC3 would be -61 and fail, though bytes
            // of UTF-8 text are allowed. A newline, 0x0a, fails, which keeps the message to one
            // line.
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
                    "an error with a raw control character");
        }
        return;
    }
    const render_options &o = parsed.options;
    if (o.help || o.version) return;
    // Each side is bounded alone, so 65536 by 65536 passes, and its 2^32 pixels overflow a 32-bit
    // count.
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
    // Emptiness needs its own test, since find_first_not_of also gives npos for an empty string.
    require(
        !o.view.sequence.empty() &&
            o.view.sequence.size() <= static_cast<std::size_t>(lyap_view::max_sequence_length) &&
            o.view.sequence.find_first_not_of("ABC") == std::string::npos,
        "a sequence the engine refuses");
    require(o.view.warm_up >= 0 && o.view.warm_up <= 65536, "a bad warm-up");
    require(std::isfinite(o.view.morph) && std::isfinite(o.view.first_x),
            "a Morph or First X not finite");
    require(std::isfinite(o.view.contrast) && o.view.contrast >= 0.0, "a bad contrast");
    require(o.view.palette >= 0 && o.view.palette <= 3, "a bad palette");
    require(o.view.sequence_text.empty() ||
                expand_sequence(o.view.sequence_text).letters == o.view.sequence,
            "a sequence text that does not give the sequence");
    require(o.threads >= 1 && o.threads <= 64, "a bad thread count");
    // Without slots a pgm takes palettes 0 and 1 only; with slots, palette 3 passes as well.
    require(o.format != image_format::pgm || o.slots || o.view.palette <= 1, "colours in a pgm");
    // Stricter than the range checks above: equal ends pass for a flat image, but a box needs a
    // positive extent along a, b and c, where c runs from view.c to c_max.
    require(o.space == space_output::none ||
                (o.c_range && o.view.c < o.c_max && o.view.a_min < o.view.a_max &&
                 o.view.b_min < o.view.b_max && !o.slots),
            "a space without a box, or in slots");
    require(o.space != space_output::mesh ||
                (o.slices > 0 && (o.format == image_format::ply || o.format == image_format::stl)),
            "a mesh without a volume or in an image's format");
    check_colouring(o);
    const scan_settings &scan = o.scan;
    if (scan.scan || scan.merge) {
        // At least one flag is set here, so unequal means exactly one.
        require(scan.scan != scan.merge, "a scan and a merge at once");
        require(scan.length >= 1 && scan.length <= 20 && scan.grid >= 1 && scan.grid <= 64 &&
                    scan.best >= 1 && scan.best <= 256,
                "bad scan settings");
        // A scan needs only OUTPUT; a merge needs tables to read as well.
        require(!o.output.empty() && (scan.scan || !scan.tables.empty()),
                "a scan without its tables or OUTPUT");
    }
}
