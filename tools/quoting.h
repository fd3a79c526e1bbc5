// Quoting a name or a value in a one-line message, whatever bytes it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How much of a quoted text a message shows: a value read from a file or given on the command
// line, and a file name, which is usually longer.
constexpr std::size_t quoted_value_limit = 64;
constexpr std::size_t quoted_name_limit = 1024;

// `text` between single quotes, safe to print on a terminal as part of one line: control
// characters, and bytes that are not part of UTF-8 characters, are shown as escapes (\n, \t,
// \x1b); a text that would show longer than `limit` bytes is cut there and followed by its
// length, as in 'aaaa...' (9437184 bytes).
std::string quoted(std::string_view text, std::size_t limit = quoted_value_limit);
