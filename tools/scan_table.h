// The scan's ranked table: the CSV kestrova-render --scan writes and --scan-merge reads back.
#pragma once

#include <string>
#include <vector>

#include "tools/scan.h"

// The first line of every table.
inline constexpr const char *scan_table_header = "rank,score,sequence,a,b,command";

// The table of ranked entries: the header, then a line for each, its rank from 1, its score and
// rates in the shortest form that reads back as the same double, its region as MIN:MAX and its
// command between double quotes (a double quote in it doubled), as CSV quotes a field.
std::string scan_table(const std::vector<scan_entry> &ranked);

// The entries of a table that scan_table wrote, as they are, and on failure one line, prefixed
// by name:line, saying what is wrong.
struct scan_table_outcome {
    std::vector<scan_entry> entries;
    std::string error;
};
scan_table_outcome read_scan_table(const std::string &text, const std::string &name);

// A sequence text of a scan list's line, or one line saying what is wrong with it and where:
// the offset in the text, from 0.
struct listed_sequence {
    std::string text;
    std::string error;
    std::size_t error_at = 0;
};
listed_sequence listed_sequence_of(const std::string &text);

// The words of a one-line command as a POSIX shell splits it: blanks between words, single quotes
// around a part taken as it is, a backslash before a character taken as it is. The commands of a
// table are written so (render_command_line).
std::vector<std::string> shell_words(const std::string &line);
