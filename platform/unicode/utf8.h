// UTF-8 as the whole platform reads it: one rule for what a character is, and what follows from
// it (character boundaries, encoding, text fit for one line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::utf8 {

// A character at the start of some text: its code point and how many bytes it takes.
struct character {
    char32_t code = 0;
    std::size_t length = 0;  // 0: the text does not start with a character
};

// The character text starts with, if its first bytes are a well-formed UTF-8 character as
// Unicode defines it: the shortest form, no surrogate, nothing past U+10FFFF. Otherwise the
// first byte is part of no character, and each caller says what such a byte does.
character decode(std::string_view text);

// The code points of the characters of text, in order; bytes that are part of no character
// are skipped, as typed text that brings them gives no key.
std::u32string characters(std::string_view text);

// The boundary of the character after (or before) offset; the end (or 0) at the ends. A byte
// that is part of no character is a character of its own here.
std::int32_t next(const std::string &text, std::int32_t offset);
std::int32_t previous(const std::string &text, std::int32_t offset);
// The nearest boundary at or before offset, within the text.
std::int32_t boundary_at(const std::string &text, std::int32_t offset);

// The UTF-8 bytes of a code point; empty for one that is not a character.
std::string encode(std::int32_t code);

// Text fit for one line: bytes that are part of no character dropped, line breaks at the end
// dropped, and every other control character (tab, line break) turned into a space.
std::string one_line(const std::string &text);

}  // namespace platform::utf8
