// The texts a rate sequence may be written in: its letters, a shorthand with counts and groups,
// or a generator, each expanded to the letters A, B and C that the pass steps through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// The longest text a sequence may be written in.
inline constexpr std::size_t max_sequence_text_length = 1024;

// Expands a sequence text: letters A, B, C in either case; a letter or a group in parentheses
// followed by a count (A5B5, (AB)40C, nested groups); or a generator (thue-morse:N, fibonacci:N,
// random:SEED:N[:P]).
sequence_expansion expand_sequence(std::string_view text);
