// UTF-8 text as the text controls edit it: character boundaries and well-formed text.
#include "platform/controls/private/utf8.h"

#include <algorithm>

namespace platform::utf8 {
namespace {

// Matches bytes 10xxxxxx, which never start a character. The three boundary functions rely on this
// test alone, so they also move through malformed text without decoding it.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// Decodes the character at i into code, returning its length, or 0 for a malformed one.
int decode(const std::string &text, std::size_t i, std::int32_t *code) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    std::int32_t c = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    // The lead byte's high bits give the length and its low bits start the value: 0xe2 means three
    // bytes and leaves c at 2.
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        c = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        c = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // A character cut off by the end of the text is malformed, and the loop below may then index
    // without a check.
    if (i + static_cast<std::size_t>(length) > text.size()) return 0;
    for (int k = 1; k < length; ++k) {
        if (!continuation(text[i + static_cast<std::size_t>(k)])) return 0;
        // Each continuation byte adds six bits: for e2 82 ac, c goes from 2 to 0x82 to 0x20ac.
        c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3f);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr std::int32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length, so c0 80, which decodes to 0 in two bytes, is refused for
    // being below 0x80.
    if (c < smallest[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
    *code = c;
    return length;
}

}  // namespace

std::int32_t next(const std::string &text, std::int32_t offset) {
    const auto size = static_cast<std::int32_t>(text.size());
    if (offset >= size) return size;
    // Stepping one byte first guarantees progress even when offset is already a boundary; a
    // negative offset counts as 0.
    std::int32_t i = std::max(offset, 0) + 1;
    while (i < size && continuation(text[static_cast<std::size_t>(i)])) ++i;
    return i;
}

std::int32_t previous(const std::string &text, std::int32_t offset) {
    // At offset 0 or in empty text this starts at -1, which the final max turns into 0.
    std::int32_t i = std::min(offset, static_cast<std::int32_t>(text.size())) - 1;
    while (i > 0 && continuation(text[static_cast<std::size_t>(i)])) --i;
    return std::max(i, 0);
}

std::int32_t boundary_at(const std::string &text, std::int32_t offset) {
    std::int32_t i = std::clamp(offset, 0, static_cast<std::int32_t>(text.size()));
    // The end of the text is itself a boundary and has no byte to test.
    while (i > 0 && i < static_cast<std::int32_t>(text.size()) &&
           continuation(text[static_cast<std::size_t>(i)]))
        --i;
    return i;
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
        std::int32_t code = 0;
        const int length = decode(text, i, &code);
        if (length == 0) {
            // Only one byte is dropped, so in e2 41 the valid "A" after the broken lead survives.
            ++i;
            continue;
        }
        if (code < 0x20 || code == 0x7f)
            out += ' ';
        else
            out.append(text, i, static_cast<std::size_t>(length));
        i += static_cast<std::size_t>(length);
    }
    // What followed the last line break was nothing: the break goes with it.
    const std::size_t last = text.find_last_not_of("\r\n");
    // Each trailing break became exactly one space in out, so the count taken from text fits out:
    // "a\tb\r\n" gives "a b" plus two spaces, and two are cut. Trailing tabs and spaces stay.
    const std::size_t breaks = last == std::string::npos ? text.size() : text.size() - last - 1;
    out.resize(out.size() - std::min(breaks, out.size()));
    return out;
}

}  // namespace platform::utf8
