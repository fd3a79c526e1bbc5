// libFuzzer target for kestrova-render's command line: any words must parse to good options or
// to one line naming the bad one, never to options the renderer cannot take. (Whether OUTPUT
// names a file is for the output file to tell.)
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/render_options.h"

namespace {

void require(bool holds, const char *what) {
    if (!holds) {
        std::fprintf(stderr, "render_options_fuzzer: %s\n", what);
        std::abort();
    }
}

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
        view.error = "'" + image + "' cannot be read";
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
    const parse_outcome parsed = parse_render_options(args, 8, stored_in_name);
    if (!parsed.error.empty()) {
        require(parsed.error.find('\n') == std::string::npos, "an error of more than one line");
        return 0;
    }
    const render_options &o = parsed.options;
    if (o.help || o.version) return 0;
    require(o.width >= 1 && o.width <= 16384 && o.height >= 1 && o.height <= 16384, "a bad size");
    require(std::isfinite(o.a_min) && std::isfinite(o.a_max) && o.a_min < o.a_max, "a bad a range");
    require(std::isfinite(o.b_min) && std::isfinite(o.b_max) && o.b_min < o.b_max, "a bad b range");
    require(o.iterations >= 0 && o.iterations <= 65536 && o.iterations % 2 == 0,
            "a bad iteration count");
    require(std::isfinite(o.morph) && std::isfinite(o.first_x), "a Morph or First X not finite");
    require(std::isfinite(o.contrast) && o.contrast >= 0.0, "a bad contrast");
    require(o.palette >= 0 && o.palette <= 3, "a bad palette");
    require(o.threads >= 1 && o.threads <= 64, "a bad thread count");
    require(o.format == image_format::png || o.slots || o.palette <= 1, "colours in a pgm");
    return 0;
}
