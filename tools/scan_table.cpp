// Writing and reading the scan's ranked CSV table.
#include "tools/scan_table.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "engine/sequence_text.h"
#include "tools/number_text.h"
#include "tools/quoting.h"

namespace {

// MIN:MAX, MIN not above MAX.
std::optional<std::pair<double, double>> parse_range(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto low = parse_number(text.substr(0, colon));
    const auto high = parse_number(text.substr(colon + 1));
    // Written as a negated <= so that a NaN, for which every comparison is false, is refused as
    // well. Equal ends pass: 3:3 is a range here.
    if (!low || !high || !(*low <= *high)) {
        return std::nullopt;
    }
    return std::pair{*low, *high};
}

// The fields of one CSV line; nullopt where a quoted field is not closed or not followed by a
// comma.
std::optional<std::vector<std::string>> csv_fields(std::string_view line) {
    // There is always one field open, so an empty line gives one empty field and a comma at the
    // end of a line gives an empty last field.
    std::vector<std::string> fields(1);
    std::size_t i = 0;
    while (i < line.size()) {
        // A quote opens a quoted field only where the field is still empty; further on, as in a"b,
        // it is a character like any other.
        if (line[i] == '"' && fields.back().empty()) {
            for (++i;; ++i) {
                if (i >= line.size()) {
                    return std::nullopt;
                }
                if (line[i] == '"') {
                    // Two quotes stand for one, the reverse of the doubling in scan_table: "say
                    // ""hi""" reads as say "hi". The second quote is skipped here, and the loop's
                    // own step then moves past it.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        fields.back() += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                fields.back() += line[i];
            }
            // After the closing quote only a comma or the end of the line may follow.
            if (i < line.size() && line[i] != ',') {
                return std::nullopt;
            }
            // The comma is not consumed here: the next round finds it and opens the next field.
            continue;
        }
        if (line[i] == ',') {
            fields.emplace_back();
        } else {
            fields.back() += line[i];
        }
        ++i;
    }
    return fields;
}

}  // namespace

// The rank is the place in `ranked`, so the caller sorts first. Only the command is quoted; the
// other five fields are written bare and so must hold no comma.
std::string scan_table(const std::vector<scan_entry> &ranked) {
    std::string table = std::string(scan_table_header) + "\n";
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const scan_entry &e = ranked[i];
        std::string command;
        for (const char c : e.command) {
            command += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        table += std::to_string(i + 1) + "," + number_text(e.score) + "," + e.sequence + "," +
                 number_text(e.a_min) + ":" + number_text(e.a_max) + "," + number_text(e.b_min) +
                 ":" + number_text(e.b_max) + ",\"" + command + "\"\n";
    }
    return table;
}

// Reading stops at the first bad line. The ranks are checked but not kept: the entries come in the
// order of the lines, and repeated ranks are accepted.
scan_table_outcome read_scan_table(const std::string &text, const std::string &name) {
    scan_table_outcome outcome;
    std::size_t line_start = 0;
    for (int line_number = 1; line_start < text.size(); ++line_number) {
        std::size_t end = text.find('\n', line_start);
        // A last line without its newline is read like the others. After a final newline
        // line_start equals the text's size and the loop ends, so no empty line is seen there; a
        // blank line between others is refused for its one field.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + line_start, end - line_start);
        line_start = end + 1;
        const auto fail = [&](const std::string &what) {
            // An error never comes with a partial list: the entries read so far are dropped.
            outcome.entries.clear();
            outcome.error = name + ":" + std::to_string(line_number) + ": " + what;
            return outcome;
        };
        if (line_number == 1) {
            if (line != scan_table_header) {
                return fail("expected the header " + std::string(scan_table_header) +
                            " of a table of kestrova-render --scan, got " + quoted(line));
            }
            continue;
        }
        const auto fields = csv_fields(line);
        if (!fields || fields->size() != 6) {
            return fail("expected six fields, rank,score,sequence,a,b,command, got " +
                        quoted(line));
        }
        const std::vector<std::string> &f = *fields;
        int rank = 0;
        const auto [ptr, ec] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), rank);
        // from_chars stops at the first character that is not part of the number, so 12x leaves
        // ptr short of the end and is refused; a rank too large for int sets ec.
        if (f[0].empty() || ec != std::errc() || ptr != f[0].data() + f[0].size() || rank < 1) {
            return fail("expected a rank from 1, got " + quoted(f[0]));
        }
        const auto score = parse_number(f[1]);
        if (!score || *score < 0.0) {
            return fail("expected a score, a number not negative, got " + quoted(f[1]));
        }
        // The sequence is checked as a scan list's is and stored in its normal spelling, which may
        // differ from the one in the table.
        const listed_sequence sequence = listed_sequence_of(f[2]);
        if (!sequence.error.empty()) {
            return fail("the sequence: " + sequence.error);
        }
        const auto a = parse_range(f[3]);
        const auto b = parse_range(f[4]);
        if (!a || !b) {
            return fail("expected the region's a and b as MIN:MAX, got " + quoted(f[3]) + " and " +
                        quoted(f[4]));
        }
        outcome.entries.push_back(
            {*score, sequence.text, a->first, a->second, b->first, b->second, f[5]});
    }
    // An empty text never enters the loop, so its missing header has to be reported here. A table
    // of the header alone is valid and gives no entries.
    if (text.empty()) {
        outcome.error = name + ": empty, not a table of kestrova-render --scan";
    }
    return outcome;
}

// A scratch view takes the text through the engine's own parser, and what the view then spells is
// returned. On failure the text is left empty and the parser's message and offset are handed on.
listed_sequence listed_sequence_of(const std::string &text) {
    lyap_view view;
    const sequence_expansion expanded = set_sequence_text(view, text);
    if (!expanded.ok()) {
        return {{}, expanded.error, expanded.error_at};
    }
    // Letters in capitals, a text as it is.
    return {sequence_as_written(view), {}, 0};
}

std::vector<std::string> shell_words(const std::string &line) {
    std::vector<std::string> words;
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            in_word = false;
            continue;
        }
        // A word opens before its first character is examined, so '' alone makes an empty word,
        // and parts without a blank between them join: a'b c'd is the one word ab cd.
        if (!in_word) {
            words.emplace_back();
            in_word = true;
        }
        if (c == '\'') {
            // Leaves i on the closing quote, which the outer loop steps over. Blanks and
            // backslashes in the quotes are plain characters; a quote left open runs to the end of
            // the line.
            for (++i; i < line.size() && line[i] != '\''; ++i) {
                words.back() += line[i];
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            // This is how a single quote gets into a word: 'it'\''s' is read as it, then the
            // escaped quote, then s, giving it's. A backslash that ends the line has nothing to
            // escape and is kept by the last branch.
            words.back() += line[++i];
        } else {
            words.back() += c;
        }
    }
    return words;
}
