// Text in the one font of the interface, DejaVu Sans, rendered with FreeType: measuring and
// laying out glyphs along a baseline.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/interface/interface_defs.h"

namespace platform::font {

// A rendered glyph: coverage from 0 to 255, row after row, and where it lies relative to its
// pen position on the baseline (left: columns to the right, top: rows above).
struct glyph_image {
    const std::uint8_t *coverage = nullptr;
    int pitch = 0;
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
};

// Lays out UTF-8 text at size pixels from a pen at 0: each glyph advances the pen by its
// advance width plus the kerning with the glyph before it, plus delta's extra for spaces and
// other characters. Control characters (a line feed among them) draw and advance nothing.
// Calls draw, if given, for every glyph with its pen position; returns the pen's final
// position. Safe from any thread. If no font can be loaded, says so on stderr and exits.
int layout(const char *text, float size, const escapement_delta *delta,
           const std::function<void(const glyph_image &glyph, int pen_x)> &draw);

// The width layout gives each leading part of text, in one pass: widths[i] is that of its first
// i bytes, a byte inside a character counting as the character's start. widths has one entry
// more than text has bytes.
std::vector<int> prefix_widths(const char *text, float size);

// How many glyphs layout and prefix_widths have placed since the program started: what
// measuring and drawing text cost, for tests and benchmarks to read.
std::uint64_t glyphs_placed();

// The font's ascent, descent and line gap at size pixels.
font_height height(float size);

}  // namespace platform::font
