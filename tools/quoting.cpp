// Escaping and cutting quoted texts for messages.
#include "tools/quoting.h"

namespace {

// The length of the UTF-8 character at the start of `text` if it is a well-formed one that a
// terminal prints (not a C1 control), or 0.
// A decoder of its own, on the same rule as the platform's (platform/unicode): that one is
// built into the windowing library, and kestrova-render uses no part of it.
std::size_t printable_utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so `text` must not be empty; the loop in quoted() ensures
    // that.
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: e2 82 ac gives 0x2, 0x82, then 0x20ac.
        code = (code << 6) | (byte(i) & 0x3f);
    }
    // Indexed by length, this rejects characters encoded in more bytes than they need, such as e0
    // 80 80. Surrogates and C1 controls are refused too: c2 9b decodes to 0x9b.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) ||
        code < 0xa0) {
        return 0;
    }
    return length;
}

}  // namespace

std::string quoted(std::string_view text, std::size_t limit) {
    std::string shown;
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        std::string piece;
        std::size_t used = 1;
        if (c >= 0x20 && c < 0x7f) {
            piece = static_cast<char>(c);
        } else if (c == '\n') {
            piece = "\\n";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c == '\r') {
            // The call sets `used` to the character's length, or to 0 for a byte that must be
            // escaped; that branch puts it back to 1 so the loop advances.
            piece = "\\r";
        } else if ((used = printable_utf8_length(text.substr(at))) != 0) {
            piece = text.substr(at, used);
        } else {
            const char digits[] = "0123456789abcdef";
            piece = {'\\', 'x', digits[c >> 4], digits[c & 0x0f]};
            used = 1;
        }
        // The limit counts bytes as shown, without the quotes or suffix, and a piece is never
        // split: with 62 shown and a limit of 64, \x1b would make 66, so the cut comes before it.
        if (shown.size() + piece.size() > limit) {
            return "'" + shown + "...' (" + std::to_string(text.size()) + " bytes)";
        }
        shown += piece;
        at += used;
    }
    return "'" + shown + "'";
}
