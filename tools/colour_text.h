// The text forms of a colouring's parts, as kestrova-render's options take them and an image's
// text chunks and a copied command keep them: each reads back as exactly what it was printed from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/colouring.h"

// "#rrggbb", in lower case.
std::string colour_text(rgb_triple colour);

// A colour written "#rrggbb", the digits in either case; nothing else.
std::optional<rgb_triple> parse_colour(std::string_view text);

// A gradient's stops, comma-separated. Either every stop is a bare colour, and the stops are
// evenly spaced from 0 to 1, or every stop names its position, "#rrggbb@0.25", each from 0 to 1
// and none below the one before. "none" is no stops (the default colouring).
std::optional<std::vector<colour_stop>> parse_stops(std::string_view text);

// The stops as parse_stops reads them back: bare colours when they are evenly spaced (as
// parse_stops spaces them, to the bit), else each with its position in the shortest form that
// reads back as the same double; "none" for no stops.
std::string stops_text(const std::vector<colour_stop> &stops);

// The names of the mappings, as --mapping takes them: "linear", "exp", "equalise".
std::string mapping_text(colour_mapping mapping);
std::optional<colour_mapping> parse_mapping(std::string_view text);

// Relief as "AZIMUTH,ALTITUDE,STRENGTH", numbers in the shortest form that reads back the same.
std::string relief_text(const relief_light &relief);

// Three finite numbers, comma-separated; the limits are the option's to check.
std::optional<relief_light> parse_relief(std::string_view text);
