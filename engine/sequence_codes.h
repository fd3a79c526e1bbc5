// A rate sequence as the passes read it: for each position of the pattern, the letters of the four
// steps from there, so that the vectorised pass takes four steps on one code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/lyap_view.h"

// Bits 0 to 3 of codes[k] are set where step k + i of the pattern is an A-step, bits 4 to 7 where
// it is a C-step; a step that is neither is a B-step. Positions count modulo the period: the
// sequence's length, or for sequences shorter than 4 letters a repetition of them, so that four
// steps never wrap twice. A record keeps its sequence in this form only, and the pass reads it
// there: no pass makes or allocates one.
struct sequence_codes {
    static constexpr int max_period = lyap_view::max_sequence_length;
    static constexpr unsigned a_step = 1;
    static constexpr unsigned c_step = 16;

    unsigned char codes[max_period];
    // The letters of the sequence, and the positions before the codes repeat.
    std::int32_t length;
    std::int32_t period;
    // Whether any step is a C-step, so that the rate c plays a part.
    bool has_c;
};

// Sets out to the codes of `capitals`, 1 to max_period letters A, B and C.
inline void encode_sequence(std::string_view capitals, sequence_codes &out) {
    const int length = static_cast<int>(capitals.size());
    out.length = length;
    out.period = length * ((4 + length - 1) / length);
    out.has_c = capitals.find('C') != std::string_view::npos;
    for (int k = 0; k < out.period; ++k) {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            int at = k + i;
            while (at >= length) {
                at -= length;
            }
            const char letter = capitals[static_cast<std::size_t>(at)];
            code |= (letter == 'A' ? sequence_codes::a_step
                                   : (letter == 'C' ? sequence_codes::c_step : 0u))
                    << i;
        }
        out.codes[k] = static_cast<unsigned char>(code);
    }
}

// The letter, 'A', 'B' or 'C', of the step at pattern position k.
inline char sequence_letter(const sequence_codes &s, int k) {
    const unsigned code = s.codes[k];
    return (code & sequence_codes::a_step) != 0
               ? 'A'
               : ((code & sequence_codes::c_step) != 0 ? 'C' : 'B');
}

// The letters the codes were made from.
inline std::string letters_of(const sequence_codes &s) {
    std::string letters(static_cast<std::size_t>(s.length), 'A');
    for (int k = 0; k < s.length; ++k) {
        letters[static_cast<std::size_t>(k)] = sequence_letter(s, k);
    }
    return letters;
}
