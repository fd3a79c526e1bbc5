// UTF-8 as the whole platform reads it: decoding, boundaries, encoding and one-line text.
#include "platform/unicode/utf8.h"

#include <algorithm>

namespace platform::utf8 {
namespace {

// True for 0x80 to 0xbf, the bytes that carry on a character and can never start one.
bool continuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// Zero when no character starts at offset. The offset must lie in 0 to text.size(), since substr
// throws past the end; at the end itself the rest is empty and the length 0.
std::size_t length_at(const std::string &text, std::int32_t offset) {
    return decode(std::string_view(text).substr(static_cast<std::size_t>(offset))).length;
}

}  // namespace

character decode(std::string_view text) {
    if (text.empty()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        code = lead & 0x1fu;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        code = lead & 0x0fu;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return {};
    }
    // A character cut short by the end of the text is refused here, which also keeps the loop
    // below from reading past the end.
    if (text.size() < length) return {};
    for (std::size_t k = 1; k < length; ++k) {
        if (!continuation(byte(k))) return {};
        // Each further byte adds six bits: e2 82 ac starts as 0x02, becomes 0x82 and ends as
        // 0x20ac.
        code = (code << 6) | (byte(k) & 0x3fu);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
    return {code, length};
}

std::u32string characters(std::string_view text) {
    std::u32string codes;
    while (!text.empty()) {
        const character c = decode(text);
        if (c.length != 0) codes += c.code;
        // A refused byte has length 0, so at least one byte must go or the loop would never end.
        text.remove_prefix(std::max<std::size_t>(c.length, 1));
    }
    return codes;
}

// A character is at most four bytes: the one that holds an offset starts at most three bytes
// before it, and the one that ends at a boundary at most four before it.
std::int32_t boundary_at(const std::string &text, std::int32_t offset) {
    const std::int32_t at = std::clamp(offset, 0, static_cast<std::int32_t>(text.size()));
    // Only a character reaching past the offset moves it back. In "a" followed by e2 82 ac, offset
    // 3 finds the three bytes at 1 and gives 1. A stray byte has length 0 and so leaves the offset
    // alone.
    for (std::int32_t start = std::max(at - 3, 0); start < at; ++start)
        if (length_at(text, start) > static_cast<std::size_t>(at - start)) return start;
    return at;
}

std::int32_t next(const std::string &text, std::int32_t offset) {
    const auto size = static_cast<std::int32_t>(text.size());
    if (offset >= size) return size;
    const std::int32_t start = boundary_at(text, offset);
    // From inside a character this gives that character's end, because the step is taken from its
    // start.
    return start + static_cast<std::int32_t>(std::max<std::size_t>(length_at(text, start), 1));
}

std::int32_t previous(const std::string &text, std::int32_t offset) {
    const std::int32_t at = boundary_at(text, offset);
    // An offset inside a character has already moved back to its start, which is the answer; going
    // on would skip a whole character.
    if (at < std::clamp(offset, 0, static_cast<std::int32_t>(text.size())) || at == 0) return at;
    // Looks for a character of two to four bytes that ends exactly here. When there is none, the
    // byte before is ASCII or stray, and one step back suits both.
    for (std::int32_t start = std::max(at - 4, 0); start < at - 1; ++start)
        if (length_at(text, start) == static_cast<std::size_t>(at - start)) return start;
    return at - 1;
}

std::string encode(std::int32_t code) {
    std::string out;
    if (code < 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        // For 0x20ac the three bytes are 0xe0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2c, so e2 82 ac.
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
    return out;
}

std::string one_line(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const character c = decode(std::string_view(text).substr(i));
        if (c.length == 0) {
            ++i;
            continue;
        }
        if (c.code < 0x20 || c.code == 0x7f)
            out += ' ';
        else
            out.append(text, i, c.length);
        i += c.length;
    }
    // What followed the last line break was nothing: the break goes with it.
    const std::size_t last = text.find_last_not_of("\r\n");
    // Each trailing break became exactly one space in out, so the count taken from text fits out
    // too: "a\r\n" gives "a" and two spaces, and two are cut. Text made of breaks alone ends up
    // empty.
    const std::size_t breaks = last == std::string::npos ? text.size() : text.size() - last - 1;
    out.resize(out.size() - std::min(breaks, out.size()));
    return out;
}

}  // namespace platform::utf8
