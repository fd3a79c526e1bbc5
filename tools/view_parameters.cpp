// The view parameters in a PNG's text chunks: their keywords, their values and their checks.
#include "tools/view_parameters.h"

#include <charconv>
#include <map>

namespace {

const char *const version_keyword = "Kestrova version";
const char *const pixels_keyword = "Kestrova pixels";

// The chunks that hold an option's value, in the order they are written.
struct valued_parameter {
    const char *keyword;
    const char *option;
};
constexpr valued_parameter valued_parameters[] = {
    {"Kestrova size", "--size"},
    {"Kestrova a", "--a"},
    {"Kestrova b", "--b"},
    {"Kestrova iterations", "--iterations"},
    {"Kestrova morph", "--morph"},
    {"Kestrova first x", "--first-x"},
    {"Kestrova contrast", "--contrast"},
    {"Kestrova palette", "--palette"},
    {"Kestrova threads", "--threads"},
};

std::string number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string range(double low, double high) { return number(low) + ":" + number(high); }

std::string value_of(const render_options &o, const std::string &option) {
    if (option == "--size") {
        return std::to_string(o.width) + "x" + std::to_string(o.height);
    }
    if (option == "--a") {
        return range(o.a_min, o.a_max);
    }
    if (option == "--b") {
        return range(o.b_min, o.b_max);
    }
    if (option == "--iterations") {
        return std::to_string(o.iterations);
    }
    if (option == "--morph") {
        return number(o.morph);
    }
    if (option == "--first-x") {
        return number(o.first_x);
    }
    if (option == "--contrast") {
        return number(o.contrast);
    }
    if (option == "--palette") {
        return std::to_string(o.palette);
    }
    return std::to_string(o.threads);
}

}  // namespace

std::vector<png_text_entry> view_text(const render_options &options, const std::string &version) {
    std::vector<png_text_entry> text{{"Software", "kestrova-render " + version},
                                     {version_keyword, version}};
    for (const valued_parameter &p : valued_parameters) {
        text.emplace_back(p.keyword, value_of(options, p.option));
    }
    text.emplace_back(pixels_keyword, options.slots ? "slots" : "colours");
    return text;
}

stored_view view_from_text(const std::vector<png_text_entry> &text, const std::string &image) {
    stored_view view;
    const std::string name = "'" + image + "'";
    std::map<std::string, std::string> found;
    for (const auto &[keyword, value] : text) {
        if (keyword.rfind("Kestrova ", 0) != 0) {
            continue;
        }
        if (!found.emplace(keyword, value).second) {
            view.error = name + " holds the view parameter '" + keyword + "' twice";
            return view;
        }
    }
    if (found.empty()) {
        view.error = name + " was not written by kestrova-render: it holds no view parameters";
        return view;
    }
    auto lacks = [&](const std::string &keyword) {
        view.options.clear();
        view.error = name + " lacks the view parameter '" + keyword + "'";
        return view;
    };
    if (!found.contains(version_keyword)) {
        return lacks(version_keyword);
    }
    for (const valued_parameter &p : valued_parameters) {
        const auto entry = found.find(p.keyword);
        if (entry == found.end()) {
            return lacks(p.keyword);
        }
        view.options.emplace_back(p.option, entry->second);
    }
    const auto pixels = found.find(pixels_keyword);
    if (pixels == found.end()) {
        return lacks(pixels_keyword);
    }
    if (pixels->second != "slots" && pixels->second != "colours") {
        view.options.clear();
        view.error = name + " holds a bad view parameter: '" + std::string(pixels_keyword) +
                     "' is '" + pixels->second + "', not slots or colours";
        return view;
    }
    view.options.emplace_back(pixels->second == "slots" ? "--slots" : "--colours", "");
    return view;
}

stored_view load_stored_view(const std::string &path) {
    const png_text_outcome image = read_png_text(path);
    if (!image.error.empty()) {
        return stored_view{{}, image.error};
    }
    return view_from_text(image.text, path);
}
