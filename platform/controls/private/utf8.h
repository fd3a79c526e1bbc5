// UTF-8 text as the text controls edit it: character boundaries and well-formed text.
#pragma once

#include <cstdint>
#include <string>

namespace platform::utf8 {

// The boundary of the character after (or before) offset; the end (or 0) at the ends.
std::int32_t next(const std::string &text, std::int32_t offset);
std::int32_t previous(const std::string &text, std::int32_t offset);
// The nearest boundary at or before offset, within the text.
std::int32_t boundary_at(const std::string &text, std::int32_t offset);

// The UTF-8 bytes of a code point; empty for one that is not a character.
std::string encode(std::int32_t code);

// Text fit for one line: malformed bytes dropped, line breaks at the end dropped, and every
// other control character (tab, line break) turned into a space.
std::string one_line(const std::string &text);

}  // namespace platform::utf8
