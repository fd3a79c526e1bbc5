// libFuzzer target for kestrova-render's command line: any words must parse to good options or
// to one short printable line naming the bad one, never to options the renderer cannot take.
// (Whether OUTPUT names a file is for the output file to tell.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/option_checks.h"
#include "tools/quoting.h"
#include "tools/render_options.h"

namespace {

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        words.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return words;
        start = end + 1;
    }
}

// --from IMAGE without files: an IMAGE starting with '!' cannot be read; any other holds the
// options its name lists, "NAME=VALUE" separated by ',' ("--slots=" for a flag).
stored_view stored_in_name(const std::string &image) {
    stored_view view;
    if (!image.empty() && image.front() == '!') {
        view.error = quoted(image, quoted_name_limit) + " cannot be read";
        return view;
    }
    for (const std::string &option : split(image, ',')) {
        const std::size_t equals = option.find('=');
        view.options.emplace_back(option.substr(0, equals),
                                  equals == std::string::npos ? "" : option.substr(equals + 1));
    }
    return view;
}

}  // namespace

// One argument per line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::vector<std::string> args =
        split(std::string(reinterpret_cast<const char *>(data), size), '\n');
    check_outcome(parse_render_options(args, 8, stored_in_name));
    return 0;
}
