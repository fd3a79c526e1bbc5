// The view parameters in a PNG's text chunks: their keywords, their values and their checks.
#include "tools/view_parameters.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>
#include <utility>

#include "tools/quoting.h"

namespace {

// Carries a view's options into PNG text entries and back. Both directions walk
// render_option_table() and use each option's own rule, so what view_text writes is what
// view_from_text looks up. On the way back, view_in_image passes on the reader's error or refuses
// the version before view_from_text gathers the entries in a map and turns them into option names
// and values. A failure travels in the stored_view's error, with its options left empty. The
// loaders at the end differ only in where the image comes from.
const char *const version_keyword = "Kestrova version";
// Must begin with "Kestrova ", as must the version's keyword: view_from_text skips entries without
// that prefix and would then report this one as lacking.
const char *const pixels_keyword = "Kestrova pixels";

// The numbers of a version such as "0.10" or "1.2.3": one to four, each of one to nine digits;
// empty if `text` is not a version.
std::vector<unsigned> version_numbers(std::string_view text) {
    std::vector<unsigned> numbers;
    for (;;) {
        // A missing dot gives npos, which min turns into the text's end, so the last number is
        // read like the others.
        const std::size_t dot = std::min(text.find('.'), text.size());
        unsigned n = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + dot, n);
        // An empty part is refused, so "1..2" fails, and so does "1.", whose last pass sees an
        // empty text. Nine digits give at most 999999999, which fits a 32-bit unsigned. The ptr
        // test refuses a part such as "1a", where from_chars stops early, and the size test a
        // fifth number.
        if (dot == 0 || dot > 9 || ec != std::errc() || ptr != text.data() + dot ||
            numbers.size() == 4) {
            return {};
        }
        numbers.push_back(n);
        if (dot == text.size()) {
            return numbers;
        }
        text.remove_prefix(dot + 1);
    }
}

// Whether version `a` comes after version `b`, a missing number counting as 0.
bool is_newer(const std::vector<unsigned> &a, const std::vector<unsigned> &b) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const unsigned x = i < a.size() ? a[i] : 0;
        const unsigned y = i < b.size() ? b[i] : 0;
        // The first difference decides, compared as numbers: "0.10" is newer than "0.9" since 10 >
        // 9, while "1.2" and "1.2.0" never differ and so neither is newer.
        if (x != y) {
            return x > y;
        }
    }
    return false;
}

// Why the version an image names keeps this program from rendering it, or an empty string. An
// image without one version is left for view_from_text to refuse.
std::string version_refusal(const std::vector<png_text_entry> &text, const std::string &name) {
    const std::string *stored = nullptr;
    for (const auto &[keyword, value] : text) {
        if (keyword == version_keyword) {
            if (stored != nullptr) {
                return {};
            }
            stored = &value;
        }
    }
    if (stored == nullptr) {
        return {};
    }
    const std::vector<unsigned> numbers = version_numbers(*stored);
    // This has to come before is_newer, which would take an empty list for version 0 and let the
    // image through.
    if (numbers.empty()) {
        return name + " holds a bad view parameter: '" + std::string(version_keyword) + "' is " +
               quoted(*stored) + ", not a version number";
    }
    if (is_newer(numbers, version_numbers(KESTROVA_VERSION))) {
        return name + " was written by kestrova-render " + *stored + ", newer than this one (" +
               KESTROVA_VERSION + "), and may hold a view this one cannot render";
    }
    return {};
}

// Why the value as written that an image keeps for `option` does not read back to the value it
// keeps beside it, or an empty string: a text, such as the sequence's, must expand to its letters.
std::string written_error(const render_option &option, const std::string &written,
                          const std::string &value) {
    // Reads into options of its own, so that the check leaves the view being built untouched.
    render_options read;
    option_target target{read, false, {}};
    if (!option.rule.read(target, written)) {
        return "'" + std::string(option.written_keyword) + "': " + option.name + ": " +
               (target.refusal.empty() ? quoted(written) : target.refusal);
    }
    const std::string expanded = option.rule.value_of(read);
    // The comparison is of text, so the kept value must be spelled exactly as value_of spells it.
    if (expanded != value) {
        return "'" + std::string(option.written_keyword) + "' is " + quoted(written) +
               ", which gives " + quoted(expanded) + ", not " + quoted(value) + " of '" +
               option.keyword + "'";
    }
    return {};
}

}  // namespace

// The version is checked first, so that an image of a newer kestrova-render is said to be one
// whatever else it holds.
stored_view view_in_image(const png_text_outcome &image, const std::string &name) {
    if (!image.error.empty()) {
        return stored_view{{}, image.error};
    }
    // Only this message needs the name quoted here; view_from_text takes it raw and quotes it
    // itself.
    const std::string refusal = version_refusal(image.text, quoted(name, quoted_name_limit));
    if (!refusal.empty()) {
        return stored_view{{}, refusal};
    }
    return view_from_text(image.text, name);
}

std::vector<png_text_entry> view_text(const render_options &options, const std::string &version) {
    std::vector<png_text_entry> text{{"Software", "kestrova-render " + version},
                                     {version_keyword, version}};
    const render_options defaults;
    for (const render_option &option : render_option_table()) {
        if (option.keyword == nullptr) {
            continue;
        }
        const std::string value = option.rule.value_of(options);
        // An entry left out here is filled in by view_from_text from the defaults of the program
        // that reads it, so changing such a default changes what images already written describe.
        if (!option.only_if_changed || value != option.rule.value_of(defaults)) {
            text.emplace_back(option.keyword, value);
        }
        if (option.written_keyword != nullptr) {
            const std::string written = option.rule.written_of(options);
            // The written form is kept only where it says more than the value; without it the
            // reader uses the value itself.
            if (written != value) {
                text.emplace_back(option.written_keyword, written);
            }
        }
    }
    // The picture is tested first, so it gives "lit space" even when slots is set.
    text.emplace_back(pixels_keyword, options.space == space_output::picture ? "lit space"
                                      : options.slots                        ? "slots"
                                                                             : "colours");
    return text;
}

stored_view view_from_text(const std::vector<png_text_entry> &text, const std::string &image) {
    stored_view view;
    const std::string name = quoted(image, quoted_name_limit);
    std::map<std::string, std::string> found;
    for (const auto &[keyword, value] : text) {
        // rfind from position 0 can match only at the start, so this is a prefix test; it passes
        // over "Software" and other programs' entries.
        if (keyword.rfind("Kestrova ", 0) != 0) {
            continue;
        }
        // emplace leaves the first value in place and reports the repeat, so a doubled parameter
        // is refused rather than one of the two being picked.
        if (!found.emplace(keyword, value).second) {
            view.error = name + " holds the view parameter " + quoted(keyword) + " twice";
            return view;
        }
    }
    if (found.empty()) {
        view.error = name + " was not written by kestrova-render: it holds no view parameters";
        return view;
    }
    // Drops the options gathered so far, so that a caller never gets part of a view beside an
    // error.
    auto lacks = [&](const std::string &keyword) {
        view.options.clear();
        view.error = name + " lacks the view parameter '" + keyword + "'";
        return view;
    };
    if (!found.contains(version_keyword)) {
        return lacks(version_keyword);
    }
    const render_options defaults;
    for (const render_option &option : render_option_table()) {
        if (option.keyword == nullptr) {
            continue;
        }
        const auto entry = found.find(option.keyword);
        std::string value;
        if (entry != found.end()) {
            value = entry->second;
        } else if (option.only_if_changed) {
            value = option.rule.value_of(defaults);
        } else {
            return lacks(option.keyword);
        }
        // The written form replaces the value only once it has been shown to expand to it, so the
        // options keep the text as it was given and still render the same view.
        if (option.written_keyword != nullptr && found.contains(option.written_keyword)) {
            const std::string &written = found.at(option.written_keyword);
            if (const std::string error = written_error(option, written, value); !error.empty()) {
                view.options.clear();
                view.error = name + " holds a bad view parameter: " + error;
                return view;
            }
            value = written;
        }
        view.options.emplace_back(option.name, std::move(value));
    }
    const auto pixels = found.find(pixels_keyword);
    if (pixels == found.end()) {
        return lacks(pixels_keyword);
    }
    if (pixels->second != "slots" && pixels->second != "colours" && pixels->second != "lit space") {
        view.options.clear();
        view.error = name + " holds a bad view parameter: '" + std::string(pixels_keyword) +
                     "' is " + quoted(pixels->second) + ", not slots, colours or lit space";
        return view;
    }
    // Undoes the choice view_text made: "lit space" becomes --render3d. The check above leaves
    // "colours" as the only value for the last branch.
    view.options.emplace_back(pixels->second == "slots"       ? "--slots"
                              : pixels->second == "lit space" ? "--render3d"
                                                              : "--colours",
                              "");
    return view;
}

stored_view load_stored_view(const std::string &path) {
    return view_in_image(read_png_text(path), path);
}

stored_view read_stored_view(std::FILE *in, const std::string &name) {
    return view_in_image(read_png_text(in, name), name);
}

parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads) {
    // The third argument selects the overload that takes a loader, so this does not call itself.
    return parse_render_options(args, default_threads, load_stored_view);
}
