// A double's text as the tools print and read it: in options, image text, tables and messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The shortest form that reads back as the same double, "inf" and "nan" included.
std::string number_text(double value);

// A finite number, all of `text` and nothing else.
std::optional<double> parse_number(std::string_view text);
