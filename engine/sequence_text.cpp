// Expanding sequence texts: the shorthand's counts and groups read in one pass that checks each
// length before it repeats anything, and the three generators.
#include "engine/sequence_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t max_letters = lyap_view::max_sequence_length;
std::string letters_limit() { return std::to_string(max_letters); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 'A', 'B' or 'C' for a letter of a sequence in either case, else 0.
char capital(char c) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return upper == 'A' || upper == 'B' || upper == 'C' ? upper : '\0';
}

// A character as a message names it: 'x' when it prints, else its byte.
std::string named(char c) {
    if (c == ' ') {
        return "a space";
    }
    if (c > ' ' && c < 127) {
        return std::string("'") + c + "'";
    }
    static constexpr char hex[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    return std::string("the byte 0x") + hex[byte >> 4] + hex[byte & 15];
}

sequence_expansion failure(std::size_t at, std::string message) {
    sequence_expansion wrong;
    wrong.error = std::move(message);
    wrong.error_at = at;
    return wrong;
}

// The shorthand: items, each a letter or a group in parentheses, either followed by a count;
// spaces may stand before, between and after items.
class shorthand_reader {
  public:
    explicit shorthand_reader(std::string_view text) : text_(text) {}

    sequence_expansion read() {
        std::string letters;
        if (!items(letters, 0, 0)) {
            return std::move(wrong_);
        }
        if (letters.empty()) {
            return failure(text_.size(), "no letters");
        }
        sequence_expansion expanded;
        expanded.letters = std::move(letters);
        return expanded;
    }

  private:
    bool fail(std::size_t at, std::string message) {
        wrong_ = failure(at, std::move(message));
        return false;
    }

    // Appends the letters of the items from at_ to the end of the text (depth 0) or to the ')'
    // that closes the group opened at `opened` (depth above 0), which at_ is left on.
    bool items(std::string &out, int depth, std::size_t opened) {
        for (;;) {
            while (at_ < text_.size() && text_[at_] == ' ') {
                ++at_;
            }
            if (at_ == text_.size()) {
                return depth == 0 ||
                       fail(at_, "the ( at " + std::to_string(opened) + " is not closed");
            }
            const std::size_t start = at_;
            const char c = text_[at_];
            std::string unit;
            if (c == ')') {
                return depth > 0 || fail(at_, "this ) closes no group");
            }
            if (capital(c) != '\0') {
                unit = capital(c);
                ++at_;
            } else if (c == '(') {
                if (depth == max_sequence_group_depth) {
                    return fail(at_, "groups nest more than " +
                                         std::to_string(max_sequence_group_depth) + " deep");
                }
                ++at_;
                if (!items(unit, depth + 1, start)) {
                    return false;
                }
                if (unit.empty()) {
                    return fail(at_, "a group holds at least one letter");
                }
                ++at_;
            } else if (is_digit(c)) {
                return fail(at_, !out.empty() && text_[at_ - 1] == ' '
                                     ? "no space goes before a count"
                                     : "a count follows a letter or a group");
            } else {
                return fail(at_, named(c) + " is not A, B, C, a digit, ( or )");
            }
            std::size_t count = 1;
            std::size_t count_at = start;
            if (at_ < text_.size() && is_digit(text_[at_])) {
                count_at = at_;
                count = 0;
                for (; at_ < text_.size() && is_digit(text_[at_]); ++at_) {
                    // Past the limit the count is wrong whatever digits follow.
                    count = std::min(count * 10 + static_cast<std::size_t>(text_[at_] - '0'),
                                     max_letters + 1);
                }
                if (count == 0 || count > max_letters) {
                    return fail(count_at, "a count is from 1 to " + letters_limit());
                }
            }
            if (unit.size() * count > max_letters - out.size()) {
                return fail(count_at, "more than " + letters_limit() + " letters");
            }
            for (std::size_t i = 0; i < count; ++i) {
                out += unit;
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    sequence_expansion wrong_;
};

// A whole number of the generators' texts, in text[begin, end), from `low` to `high`.
struct whole_number {
    std::uint64_t value = 0;
    sequence_expansion wrong;
};

whole_number read_whole(std::string_view text, std::size_t begin, std::size_t end, const char *name,
                        std::uint64_t low, std::uint64_t high) {
    whole_number n;
    const std::string limits =
        std::string(name) + " is from " + std::to_string(low) + " to " + std::to_string(high);
    if (begin == end) {
        n.wrong = failure(begin, std::string(name) + " is missing");
        return n;
    }
    for (std::size_t i = begin; i < end; ++i) {
        if (!is_digit(text[i])) {
            n.wrong = failure(i, named(text[i]) + " is not a digit of " + name);
            return n;
        }
    }
    const auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, n.value);
    if (ec != std::errc() || n.value < low || n.value > high) {
        n.wrong = failure(begin, limits);
    }
    return n;
}

// The chance P of random:SEED:N:P, digits with at most one point, from 0 to 1.
struct chance {
    double value = 0.5;
    sequence_expansion wrong;
};

chance read_chance(std::string_view text, std::size_t begin, std::size_t end) {
    chance p;
    if (begin == end) {
        p.wrong = failure(begin, "P is missing");
        return p;
    }
    bool point = false;
    bool digit = false;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == '.' && !point) {
            point = true;
        } else if (is_digit(text[i])) {
            digit = true;
        } else {
            p.wrong = failure(i, named(text[i]) + " is not a digit of P");
            return p;
        }
    }
    const auto [ptr, ec] =
        std::from_chars(text.data() + begin, text.data() + end, p.value, std::chars_format::fixed);
    if (!digit || ec != std::errc() || ptr != text.data() + end || !(p.value <= 1.0)) {
        p.wrong = failure(begin, "P is a number from 0 to 1");
    }
    return p;
}

// The first n letters of the Thue-Morse word: letter k is A where k has an even number of ones.
std::string thue_morse(std::size_t n) {
    std::string letters(n, 'A');
    for (std::size_t k = 0; k < n; ++k) {
        letters[k] = std::popcount(k) % 2 == 0 ? 'A' : 'B';
    }
    return letters;
}

// The first n letters of the Fibonacci word: A -> AB, B -> A takes each of its prefixes S(k) to
// S(k + 1), from S(1) = A.
std::string fibonacci(std::size_t n) {
    std::string word = "A";
    while (word.size() < n) {
        std::string next;
        next.reserve(word.size() * 2);
        for (const char letter : word) {
            next += letter == 'A' ? "AB" : "A";
        }
        word = std::move(next);
    }
    word.resize(n);
    return word;
}

// SplitMix64's next number from its state.
std::uint64_t splitmix64(std::uint64_t &state) {
    state += 0x9e3779b97f4a7c15u;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// n letters, each A where the next uniform number of SplitMix64 seeded with `seed`, its top 53
// bits over 2^53, is below p, else B.
std::string random_letters(std::uint64_t seed, std::size_t n, double p) {
    std::string letters(n, 'B');
    std::uint64_t state = seed;
    for (std::size_t k = 0; k < n; ++k) {
        const double uniform = static_cast<double>(splitmix64(state) >> 11) * 0x1p-53;
        if (uniform < p) {
            letters[k] = 'A';
        }
    }
    return letters;
}

// Where the colons of a generator's text are, from the first.
std::vector<std::size_t> colons(std::string_view text) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':') {
            at.push_back(i);
        }
    }
    return at;
}

// Whether text[begin, end) is `name` in either case.
bool names(std::string_view text, std::size_t begin, std::size_t end, std::string_view name) {
    if (end - begin != name.size()) {
        return false;
    }
    for (std::size_t i = begin; i < end; ++i) {
        const char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != name[i - begin]) {
            return false;
        }
    }
    return true;
}

// A generator's text, from `begin` to the end: its name in either case, a colon, and its numbers
// between colons.
sequence_expansion generated(std::string_view text, std::size_t begin) {
    const std::vector<std::size_t> at = colons(text);
    const bool is_random = names(text, begin, at[0], "random");
    const bool is_thue_morse = names(text, begin, at[0], "thue-morse");
    if (!is_random && !is_thue_morse && !names(text, begin, at[0], "fibonacci")) {
        return failure(begin, "not thue-morse, fibonacci or random");
    }
    const std::size_t fields = is_random ? 3 : 1;
    if (at.size() > fields) {
        return failure(at[fields], is_random ? "random takes SEED:N or SEED:N:P"
                                             : "this generator takes N alone");
    }
    // The end of field i, numbered from 0 after the name.
    auto field_end = [&](std::size_t i) { return i + 1 < at.size() ? at[i + 1] : text.size(); };
    std::uint64_t seed = 0;
    std::size_t n_field = 0;
    if (is_random) {
        const whole_number s = read_whole(text, at[0] + 1, field_end(0), "SEED", 0, UINT64_MAX);
        if (!s.wrong.ok()) {
            return s.wrong;
        }
        if (at.size() < 2) {
            return failure(text.size(), "N is missing: random:SEED:N[:P]");
        }
        seed = s.value;
        n_field = 1;
    }
    const whole_number n =
        read_whole(text, at[n_field] + 1, field_end(n_field), "N", 1, max_letters);
    if (!n.wrong.ok()) {
        return n.wrong;
    }
    sequence_expansion expanded;
    if (!is_random) {
        expanded.letters = is_thue_morse ? thue_morse(n.value) : fibonacci(n.value);
        return expanded;
    }
    chance p;
    if (at.size() == 3) {
        p = read_chance(text, at[2] + 1, text.size());
        if (!p.wrong.ok()) {
            return p.wrong;
        }
    }
    expanded.letters = random_letters(seed, n.value, p.value);
    return expanded;
}

// Whether the text is letters alone, which the view keeps as its sequence.
bool letters_alone(std::string_view text) {
    for (const char c : text) {
        if (capital(c) == '\0') {
            return false;
        }
    }
    return true;
}

}  // namespace

sequence_expansion expand_sequence(std::string_view text) {
    // Letters written out are the sequence itself, which may be longer than a text kept beside it.
    if (!text.empty() && letters_alone(text)) {
        if (text.size() > max_letters) {
            return failure(max_letters, "more than " + letters_limit() + " letters");
        }
        sequence_expansion expanded;
        expanded.letters.reserve(text.size());
        for (const char c : text) {
            expanded.letters += capital(c);
        }
        return expanded;
    }
    if (text.size() > max_sequence_text_length) {
        return failure(max_sequence_text_length,
                       "longer than " + std::to_string(max_sequence_text_length) + " characters");
    }
    if (text.find(':') != std::string_view::npos) {
        // Spaces may stand before and after a generator, as around a shorthand's items.
        const std::size_t begin = text.find_first_not_of(' ');
        return generated(text.substr(0, text.find_last_not_of(' ') + 1), begin);
    }
    return shorthand_reader(text).read();
}

sequence_expansion set_sequence_text(lyap_view &view, std::string_view text) {
    sequence_expansion expanded = expand_sequence(text);
    if (expanded.ok()) {
        view.sequence = expanded.letters;
        view.sequence_text = letters_alone(text) ? std::string() : std::string(text);
    }
    return expanded;
}
