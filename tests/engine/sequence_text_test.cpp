// Tests of sequence texts: the shorthand's expansions and errors, and the generators' letters
// against their definitions written out here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "engine/sequence_text.h"

namespace {

// Checks expand_sequence, which turns a text into letters or into an error with a position and a
// message, and set_sequence_text, which puts the result into a view. Shorthand and wrong texts are
// held against tables of literals. The generators are held against their definitions, computed
// here by other means, and against a few words written out in full. The bound below is used
// throughout, so that lengths at the limit and one past it are both tried.
constexpr std::size_t max_letters = lyap_view::max_sequence_length;

// Joins times copies of unit, with an empty result for zero. It builds long expected words as well
// as deeply nested parentheses.
std::string repeated(const std::string &unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

TEST(SequenceText, ShorthandExpandsToItsLetters) {
    // A count repeats the letter or group just before it, so (AB)4C is four times AB and then a
    // single C, and ((AB)3C)2 is ABABABC twice. The last rows sit exactly on the limits for length
    // and nesting and must still be accepted.
    const struct {
        std::string text;
        std::string letters;
    } cases[] = {
        {"AB", "AB"},
        {"bbabA", "BBABA"},
        {"ABC", "ABC"},
        {"c", "C"},
        {"A5B5", "AAAAABBBBB"},
        {"(AB)4C", "ABABABABC"},
        {"((AB)3C)2", "ABABABCABABABC"},
        {"(a(b)2)2c3", "ABBABBCCC"},
        {"A1", "A"},
        {"B007", "BBBBBBB"},
        {"(((A)))", "A"},
        {" A2 (B C)2 ", "AABCBC"},
        {"B6A6", "BBBBBBAAAAAA"},
        {"A" + std::to_string(max_letters), std::string(max_letters, 'A')},
        {std::string(max_letters, 'b'), std::string(max_letters, 'B')},
        {"(AB)" + std::to_string(max_letters / 2), repeated("AB", max_letters / 2)},
        {repeated("(", max_sequence_group_depth) + "A" + repeated(")", max_sequence_group_depth),
         "A"},
    };
    for (const auto &c : cases) {
        const sequence_expansion expanded = expand_sequence(c.text);
        EXPECT_TRUE(expanded.ok()) << c.text << ": " << expanded.error;
        EXPECT_EQ(expanded.letters, c.letters) << c.text;
    }
}

TEST(SequenceText, AWrongTextSaysWhereItIsWrongAndExpandsToNothing) {
    // Built from the constant, so the expected messages and the positions that depend on its
    // number of digits follow the limit if it changes.
    const std::string limit = std::to_string(max_letters);
    const struct {
        std::string text;
        // Byte offset into the text as given, leading spaces included: "  thue:8" fails at 2. An
        // error found at the end of the text has the text's length, as 3 for "(AB". In the nested
        // case the five characters "((((A", the digits of the limit and one parenthesis come
        // first, so the count that grows too long is at 6 + limit.size().
        std::size_t at;
        std::string says;  // a part of the message
    } cases[] = {
        {"", 0, "no letters"},
        {"   ", 3, "no letters"},
        {"ABX", 2, "'X' is not"},
        {"A-B", 1, "'-' is not"},
        {"A\tB", 1, "byte 0x09"},
        {"A\xc3\xa9", 1, "byte 0xc3"},
        {"A0", 1, "a count is from 1 to " + limit},
        {"(AB)00", 4, "a count is from 1"},
        {"A" + std::to_string(max_letters + 1), 1, "a count is from 1"},
        {"B99999999999999999999", 1, "a count is from 1"},
        {"5A", 0, "a count follows a letter or a group"},
        {"A(3B)", 2, "a count follows a letter or a group"},
        {"A 5", 2, "no space goes before a count"},
        {"(AB", 3, "the ( at 0 is not closed"},
        {"A((B)2", 6, "the ( at 1 is not closed"},
        {"AB)", 2, "closes no group"},
        {"(A))2", 3, "closes no group"},
        {"A()3", 2, "at least one letter"},
        {"A" + limit + "B", 1 + limit.size(), "more than " + limit + " letters"},
        {"(AB)" + std::to_string(max_letters / 2 + 1), 4, "more than"},
        // Each length is checked before it is repeated: nothing here grows past the limit.
        {"((((A" + limit + ")" + limit + ")" + limit + ")" + limit + ")", 6 + limit.size(),
         "more than"},
        {repeated("(", max_sequence_group_depth + 1) + "A" +
             repeated(")", max_sequence_group_depth + 1),
         max_sequence_group_depth, "nest more than"},
        {std::string(max_sequence_text_length, 'A') + "2", max_sequence_text_length, "longer than"},
        {std::string(max_letters + 1, 'c'), max_letters, "more than"},
        {"thue-morse:", 11, "N is missing"},
        {"fibonacci:0", 10, "N is from 1 to " + limit},
        {"Thue-Morse:" + std::to_string(max_letters + 1), 11, "N is from 1"},
        {"fibonacci:1x", 11, "'x' is not a digit of N"},
        {"fibonacci:8:2", 11, "takes N alone"},
        {"thue:8", 0, "not thue-morse, fibonacci or random"},
        {"  thue:8", 2, "not thue-morse, fibonacci or random"},
        {"fibonacci: 8", 10, "a space is not a digit of N"},
        {"fibonacci:  ", 10, "N is missing"},
        {"AB:8", 0, "not thue-morse, fibonacci or random"},
        {"random:", 7, "SEED is missing"},
        {"random:-1:8", 7, "'-' is not a digit of SEED"},
        {"random:18446744073709551616:8", 7, "SEED is from 0 to 18446744073709551615"},
        {"random:7", 8, "N is missing"},
        {"random:7:", 9, "N is missing"},
        {"random:7:8:", 11, "P is missing"},
        {"random:7:8:1.5", 11, "P is a number from 0 to 1"},
        {"random:7:8:.", 11, "P is a number"},
        {"random:7:8:0.5.", 14, "'.' is not a digit of P"},
        {"random:7:8:1e-1", 12, "'e' is not a digit of P"},
        {"random:7:8:0.5:1", 14, "takes SEED:N or SEED:N:P"},
    };
    for (const auto &c : cases) {
        const sequence_expansion expanded = expand_sequence(c.text);
        EXPECT_FALSE(expanded.ok()) << c.text;
        EXPECT_EQ(expanded.error_at, c.at) << c.text << ": " << expanded.error;
        // Looks for a fragment, so the rest of the message can be reworded without breaking the
        // table.
        EXPECT_NE(expanded.error.find(c.says), std::string::npos)
            << c.text << ": " << expanded.error;
        // A message must stay on one line, also when the text at fault holds control characters.
        EXPECT_EQ(expanded.error.find('\n'), std::string::npos) << c.text;
        EXPECT_TRUE(expanded.letters.empty()) << c.text;
    }
}

// Letter n of the Thue-Morse word is the parity of the ones in n's bits.
TEST(SequenceText, ThueMorseIsTheParityOfTheBits) {
    // 7 is not a power of two, so the word is also cut off in the middle of a doubling.
    for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{7}, max_letters}) {
        std::string expected;
        for (std::size_t k = 0; k < n; ++k) {
            int ones = 0;
            // Halving walks through the bits of k from the lowest. For k = 6 they are 0, 1, 1: two
            // ones, an even count, so the letter is A; k = 7 has three and gives B.
            for (std::size_t bits = k; bits != 0; bits /= 2) {
                ones += static_cast<int>(bits % 2);
            }
            expected += ones % 2 == 0 ? 'A' : 'B';
        }
        const sequence_expansion expanded = expand_sequence("thue-morse:" + std::to_string(n));
        EXPECT_EQ(expanded.letters, expected) << n;
    }
    // Literal words keep this test from resting on the loop above alone. They also show that the
    // generator's name may be in capitals and that spaces around the text are dropped.
    EXPECT_EQ(expand_sequence("THUE-MORSE:16").letters, "ABBABAABBAABABBA");
    EXPECT_EQ(expand_sequence("  thue-morse:4 ").letters, "ABBA");
}

// The Fibonacci word is the limit of S(1) = A, S(2) = AB, S(n) = S(n - 1) S(n - 2).
TEST(SequenceText, FibonacciIsThePrefixOfTheConcatenations) {
    std::string before = "A";
    std::string word = "AB";
    while (word.size() < max_letters) {
        // The new word is built from both old values before exchange assigns it, and exchange
        // returns the old word for before. From A and AB this makes ABA, then ABAAB.
        before = std::exchange(word, word + before);
    }
    // Each word begins with the one before it, so a single long word yields the expected letters
    // for every n here as a prefix.
    for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{13},
                                std::size_t{100}, max_letters}) {
        const sequence_expansion expanded = expand_sequence("fibonacci:" + std::to_string(n));
        EXPECT_EQ(expanded.letters, word.substr(0, n)) << n;
    }
    EXPECT_EQ(expand_sequence("fibonacci:13").letters, "ABAABABAABAAB");
}

// SplitMix64 as docs/algorithm.md defines it: letter k is A where the top 53 bits of the k-th
// number, over 2^53, are below P.
std::string splitmix_letters(std::uint64_t seed, std::size_t n, double p) {
    std::string letters;
    for (std::size_t k = 0; k < n; ++k) {
        // The state moves on before it is used, so letter 0 already comes from seed plus the
        // constant. The addition wraps modulo 2^64, which the largest seed relies on.
        seed += 0x9e3779b97f4a7c15u;
        // Mixing works on a copy; the state itself changes by the addition alone.
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        z ^= z >> 31;
        // The shift leaves 53 bits, which a double holds exactly, so the quotient is at least 0
        // and below 1. With the strict comparison, P = 1 gives A throughout and P = 0 gives B
        // throughout.
        letters += static_cast<double>(z >> 11) / 9007199254740992.0 < p ? 'A' : 'B';
    }
    return letters;
}

TEST(SequenceText, RandomLettersFollowTheDocumentedGenerator) {
    // SplitMix64 from seed 0 begins 0xe220a8397b1dcdaf, 0x6e789e6aa1b965f4, 0x06c45d188009454f,
    // 0xf88bb8a8724c81ec: uniforms of about 0.884, 0.432, 0.027 and 0.971.
    EXPECT_EQ(expand_sequence("random:0:4").letters, "BAAB");
    // P moves the threshold and leaves the numbers alone: of the four uniforms only 0.971 is not
    // below 0.9, and in the next line only 0.027 is below 0.03.
    EXPECT_EQ(expand_sequence("random:0:4:0.9").letters, "AAAB");
    EXPECT_EQ(expand_sequence("random:0:4:0.03").letters, "BBAB");
    const struct {
        std::string text;
        std::uint64_t seed;
        std::size_t n;
        // The first row gives no P in its text and expects the default of 0.5.
        double p;
    } cases[] = {
        {"random:1:64", 1, 64, 0.5},
        {"Random:42:" + std::to_string(max_letters) + ":0.25", 42, max_letters, 0.25},
        {"random:18446744073709551615:100:.75", UINT64_MAX, 100, 0.75},
        {"random:5:50:1", 5, 50, 1.0},
        {"random:5:50:0", 5, 50, 0.0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(expand_sequence(c.text).letters, splitmix_letters(c.seed, c.n, c.p)) << c.text;
    }
    EXPECT_EQ(expand_sequence("random:5:50:1").letters, std::string(50, 'A'));
    EXPECT_EQ(expand_sequence("random:5:50:0.0").letters, std::string(50, 'B'));
}

TEST(SequenceText, TheViewKeepsTheTextUnlessItIsTheLettersWrittenOut) {
    const struct {
        std::string text;
        std::string sequence;
        std::string sequence_text;
    } cases[] = {
        {"bba", "BBA", ""},
        {"ABC", "ABC", ""},
        {"(AB)2", "ABAB", "(AB)2"},
        {"A B", "AB", "A B"},
        {"thue-morse:4", "ABBA", "thue-morse:4"},
    };
    for (const auto &c : cases) {
        lyap_view view;
        // The view starts with another sequence and its text, so a text left behind by the call
        // would show: "bba" must clear it, not merely leave it alone.
        view.sequence_text = "B2";
        view.sequence = "BB";
        EXPECT_TRUE(set_sequence_text(view, c.text).ok()) << c.text;
        EXPECT_EQ(view.sequence, c.sequence) << c.text;
        EXPECT_EQ(view.sequence_text, c.sequence_text) << c.text;
        // With a text kept, the view is written as that text; without one, as its letters in
        // capitals.
        EXPECT_EQ(sequence_as_written(view), c.sequence_text.empty() ? c.sequence : c.text);
    }
    lyap_view view;
    view.sequence_text = "B2";
    view.sequence = "BB";
    const lyap_view before = view;
    // The group is still open when the text ends, so the error is at 3, the text's length. The
    // view must then equal its copy: a refused text changes neither the letters nor the text kept
    // before.
    EXPECT_EQ(set_sequence_text(view, "(B2").error_at, 3u);
    EXPECT_EQ(view, before);
}

}  // namespace
