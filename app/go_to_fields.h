// The Go To dialog's fields: the texts of a view's region, iterations, Morph, First X and
// Contrast, and those texts read back into a view by kestrova-render's own option rules, each
// refusal with its reason.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "engine/lyap_view.h"

// The fields in the dialog's order, which is also their place in go_to_texts.
enum class go_to_field : std::size_t {
    a_min,
    a_max,
    b_min,
    b_max,
    iterations,
    morph,
    first_x,
    contrast
};
inline constexpr std::size_t go_to_field_count = 8;
using go_to_texts = std::array<std::string, go_to_field_count>;

// The field's name in a message: "a min", "iterations", "First X", ...
const char *go_to_field_label(go_to_field field);

// Each field's text for the view, every number in the shortest digits that read back as it.
go_to_texts go_to_texts_of(const lyap_view &view);

struct go_to_reading {
    // The view shown with the fields' values, when every field is good.
    std::optional<lyap_view> view;
    // Why each field is refused, in one line; empty for a good field. A refusal of a region's
    // axis as a whole (reversed or equal ends, too narrow to resolve) stands beside both ends.
    go_to_texts reasons;
};

// Reads the texts as kestrova-render reads --a, --b, --iterations, --morph, --first-x and
// --contrast, into `shown`, whose other parameters (sequence, warm-up, c, palette, colouring, skew
// terms) stay. Beyond those rules the ends of an axis must differ, the region must resolve at
// width x height (JFRACTAL::resolves), and 0 iterations, which measure no step, are refused.
go_to_reading read_go_to(const go_to_texts &texts, const lyap_view &shown, int width, int height);
