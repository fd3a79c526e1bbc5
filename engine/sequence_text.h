// The texts a rate sequence may be written in: its letters, a shorthand with counts and groups,
// or a generator, each expanded to the letters A, B and C that the pass steps through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/lyap_view.h"

// The letters a text expands to, or where and why it does not expand.
struct sequence_expansion {
    // In capitals, 1 to lyap_view::max_sequence_length of them; empty where the text is wrong.
    std::string letters;
    // One line saying what is wrong, empty where the text expands; error_at is the offset in the
    // text, from 0, of the first character that is wrong (the text's length for a text that ends
    // too early).
    std::string error;
    std::size_t error_at = 0;

    bool ok() const { return error.empty(); }
};

// The longest text a sequence may be written in, other than its letters written out, which may be
// as long as a sequence.
inline constexpr std::size_t max_sequence_text_length = 1024;

// How deep groups may nest in a shorthand: (((A)2)3) is 3 deep.
inline constexpr int max_sequence_group_depth = 32;

// Expands a sequence text: letters A, B, C in either case; a letter or a group in parentheses
// followed by a count (A5B5, (AB)40C, nested groups); or a generator (thue-morse:N, fibonacci:N,
// random:SEED:N[:P]). docs/algorithm.md defines each form.
sequence_expansion expand_sequence(std::string_view text);

// Sets the view's sequence to what `text` expands to, and its sequence_text to the text, or to
// nothing where the text is the letters written out (in either case); the view stays as it was
// where the text is wrong. Returns the expansion.
sequence_expansion set_sequence_text(lyap_view &view, std::string_view text);

// What a person wrote for the view's sequence: its text, or its letters where it has none.
inline const std::string &sequence_as_written(const lyap_view &view) {
    return view.sequence_text.empty() ? view.sequence : view.sequence_text;
}
