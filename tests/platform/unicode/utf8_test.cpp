// UTF-8 as the platform reads it: which bytes are a character (well-formed as Unicode defines
// it), the code points of typed text, and the character boundaries that editing and cutting use.
#include "platform/unicode/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;
namespace utf8 = platform::utf8;

TEST(Utf8, AWellFormedCharacterDecodesAndEncodesBackToItsBytes) {
    struct well_formed {
        std::string_view bytes;  // the character alone
        char32_t code;
    };
    const well_formed cases[] = {
        {"\0"sv, 0x0},
        {"\x7f"sv, 0x7f},
        {"\xc2\x80"sv, 0x80},
        {"\xdf\xbf"sv, 0x7ff},
        {"\xe0\xa0\x80"sv, 0x800},
        {"\xed\x9f\xbf"sv, 0xd7ff},  // either side of the surrogates
        {"\xee\x80\x80"sv, 0xe000},
        {"\xef\xbf\xbf"sv, 0xffff},
        {"\xf0\x90\x80\x80"sv, 0x10000},
        {"\xf4\x8f\xbf\xbf"sv, 0x10ffff},
    };
    for (const well_formed &c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c.code));
        const utf8::character alone = utf8::decode(c.bytes);
        EXPECT_EQ(alone.code, c.code);
        EXPECT_EQ(alone.length, c.bytes.size());
        // What follows a character is not part of it.
        const std::string followed = std::string(c.bytes) + "\xc3\xa9z";
        EXPECT_EQ(utf8::decode(followed).length, c.bytes.size());
        EXPECT_EQ(utf8::encode(static_cast<std::int32_t>(c.code)), c.bytes);
    }
}

TEST(Utf8, IllFormedBytesStartNoCharacter) {
    struct ill_formed {
        const char *why;
        std::string_view bytes;
    };
    const ill_formed cases[] = {
        {"no bytes", ""sv},
        {"a lone continuation byte", "\x80"sv},
        {"the last continuation byte", "\xbf"sv},
        {"U+0000 overlong in two bytes", "\xc0\x80"sv},
        {"'/' overlong in two bytes", "\xc0\xaf"sv},
        {"U+007F overlong in two bytes", "\xc1\xbf"sv},
        {"U+07FF overlong in three bytes", "\xe0\x9f\xbf"sv},
        {"U+FFFF overlong in four bytes", "\xf0\x8f\xbf\xbf"sv},
        {"the first surrogate", "\xed\xa0\x80"sv},
        {"the last surrogate", "\xed\xbf\xbf"sv},
        {"U+110000, past Unicode", "\xf4\x90\x80\x80"sv},
        {"a lead byte past Unicode", "\xf5\x80\x80\x80"sv},
        {"a five-byte form", "\xf8\x88\x80\x80\x80"sv},
        {"a byte no UTF-8 has", "\xff"sv},
        {"two bytes cut to one", "\xc3"sv},
        {"three bytes cut to two", "\xe2\x82"sv},
        {"four bytes cut to three", "\xf0\x9f\x99"sv},
        {"a continuation byte missing before the next character", "\xe2\x82z"sv},
        {"a lead byte where a continuation byte belongs", "\xe2\xc3\xa9"sv},
    };
    for (const ill_formed &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(utf8::decode(c.bytes).length, 0u);
    }
    for (const std::int32_t code : {-1, 0xd800, 0xdfff, 0x110000})
        EXPECT_EQ(utf8::encode(code), "") << std::hex << code;
}

TEST(Utf8, TextGivesTheCodePointsOfItsCharactersAndSkipsOtherBytes) {
    struct text_case {
        std::string_view text;
        std::u32string codes;
    };
    const text_case cases[] = {
        {"a\xc3\xa9\xe2\x82\xac\xf0\x9f\x99\x82"sv, U"a\u00e9\u20ac\U0001f642"},
        {"a\xc0\x88"
         "b"sv,
         U"ab"},  // an overlong backspace is no backspace
        {"\x80\x80z"sv, U"z"},
        {"\xed\xa0\x80\xed\xb0\x80"sv, U""},  // a surrogate pair, as CESU-8 writes one
        {"\xe2\x82"sv, U""},
        {"\xe2\x82\xe2\x82\xac"sv, U"\u20ac"},
    };
    for (const text_case &c : cases) EXPECT_EQ(utf8::characters(c.text), c.codes) << c.text;
}

// A text of characters and of bytes that are part of none: each such byte is a character of its
// own to the caret and to a cut, as it is one glyph to the font.
const std::string mixed =
    "a\xc3\xa9\xc0\xaf\xe2\x82\xac\xe2\x82"
    "b";
const std::vector<std::int32_t> mixed_boundaries = {0, 1, 3, 4, 5, 8, 9, 10, 11};

TEST(Utf8, NextAndPreviousStepFromBoundaryToBoundary) {
    std::vector<std::int32_t> forward = {0};
    while (forward.back() < static_cast<std::int32_t>(mixed.size()))
        forward.push_back(utf8::next(mixed, forward.back()));
    EXPECT_EQ(forward, mixed_boundaries);

    std::vector<std::int32_t> backward = {static_cast<std::int32_t>(mixed.size())};
    while (backward.back() > 0) backward.push_back(utf8::previous(mixed, backward.back()));
    EXPECT_EQ(std::vector(backward.rbegin(), backward.rend()), mixed_boundaries);

    // From inside a character, and from past either end.
    EXPECT_EQ(utf8::next(mixed, 2), 3);
    EXPECT_EQ(utf8::previous(mixed, 2), 1);
    EXPECT_EQ(utf8::next(mixed, 6), 8);
    EXPECT_EQ(utf8::previous(mixed, 7), 5);
    EXPECT_EQ(utf8::next(mixed, -3), 1);
    EXPECT_EQ(utf8::next(mixed, 40), 11);
    EXPECT_EQ(utf8::previous(mixed, 0), 0);
    EXPECT_EQ(utf8::previous(mixed, 40), 10);
}

TEST(Utf8, ABoundaryIsTheStartOfTheCharacterThatHoldsAnOffset) {
    const std::int32_t expected[] = {0, 1, 1, 3, 4, 5, 5, 5, 8, 9, 10, 11};
    for (std::int32_t offset = 0; offset <= static_cast<std::int32_t>(mixed.size()); ++offset)
        EXPECT_EQ(utf8::boundary_at(mixed, offset), expected[offset]) << offset;
    EXPECT_EQ(utf8::boundary_at(mixed, -1), 0);
    EXPECT_EQ(utf8::boundary_at(mixed, 40), 11);
}

}  // namespace
