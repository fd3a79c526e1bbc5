// The bookmarks: named views kept in one text file of the person's configuration folder.
#include "app/bookmarks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "tools/output_file.h"
#include "tools/quoting.h"
#include "tools/render_options.h"

namespace {

// Turns named views into text and back, and moves that text to and from the disk. Writing makes
// the folders, formats the text and commits it through output_file; reading loads the file up to a
// size limit and hands it to parse_bookmarks. Both directions take their options from
// view_options(), so what is written under a key is found again under it. The parser checks each
// value on its own line, then a bookmark's options together once the next name or the end of the
// text closes it.
constexpr const char *first_line = "Kestrova bookmarks 1";
// Each of these lines must start with #, which is what makes parse_bookmarks skip them.
constexpr const char *heading =
    "# Each bookmark: its name in brackets, then its view as kestrova-render's options,\n"
    "# \"option = value\" a line; an option left out has its default.\n";
// No bookmarks file comes near this; a larger file is not read.
constexpr std::size_t max_file_bytes = 1 << 20;

// Options of how an image is rendered rather than of what it shows: a bookmark keeps the rest of
// what an image keeps.
bool renders_only(const render_option &option) {
    return option.name == "--size" || option.name == "--threads" ||
           option.name == "--supersample" || option.name == "--band";
}

// The options a bookmark keeps, in the table's order.
std::vector<const render_option *> view_options() {
    std::vector<const render_option *> options;
    for (const render_option &option : render_option_table())
        if (option.keyword != nullptr && option.rule.value_of && !renders_only(option))
            options.push_back(&option);
    return options;
}

// Puts the dashes back before it searches, so the key "a" finds --a. The result is null for an
// option that a bookmark does not keep, so "size" counts as unknown.
const render_option *view_option(const std::string &key) {
    for (const render_option *option : view_options())
        if (option->name == "--" + key) return option;
    return nullptr;
}

// Takes off spaces and tabs only. In "  a b " the first kept character is at 2 and the last at 4,
// which gives the three characters "a b"; a text of blanks alone gives an empty one.
std::string trimmed(const std::string &text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Counts UTF-8 characters by leaving out continuation bytes, those of the form 10xxxxxx: "é" is
// the bytes C3 A9 and counts as one.
std::size_t characters(const std::string &text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// Makes each folder of path's directory that is missing, private to the person as the
// configuration folders are.
void make_folders(const std::string &path) {
    // The search starts at 1 to pass over the root's slash, and the file's own name is not made
    // because no slash follows it. The result of mkdir is ignored: a folder that exists already
    // fails harmlessly, and one that could not be made shows when the output is opened.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

}  // namespace

std::string bookmarks_path(const char *xdg_config_home, const char *home) {
    if (xdg_config_home != nullptr && xdg_config_home[0] == '/')
        return std::string(xdg_config_home) + "/kestrova/bookmarks";
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/kestrova/bookmarks";
    return {};
}

std::string bookmarks_path() {
    return bookmarks_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string bookmarks_text(const std::vector<bookmark> &bookmarks) {
    std::string text = std::string(first_line) + "\n" + heading;
    const render_options defaults;
    for (const bookmark &b : bookmarks) {
        text += "\n[" + b.name + "]\n";
        // Fresh options for each bookmark, so that nothing carries over from the one before.
        render_options options;
        options.view = b.view;
        for (const render_option *option : view_options()) {
            // As the command line gives it: a sequence as it was written.
            const auto &value_of =
                option->rule.written_of ? option->rule.written_of : option->rule.value_of;
            const std::string value = value_of(options);
            // An option marked only_if_changed is left out when its text equals the default's, and
            // the parser gives it that default again; the other options are written even at their
            // defaults.
            if (!option->only_if_changed || value != value_of(defaults))
                text += option->name.substr(2) + " = " + value + "\n";
        }
    }
    return text;
}

bookmarks_read parse_bookmarks(const std::string &text, const std::string &name) {
    bookmarks_read read;
    std::size_t line_number = 0;
    // Reports the value line_number has at the moment of the call, and returns the bookmarks
    // closed so far; the one still open is dropped.
    const auto fail = [&](const std::string &why) {
        read.error =
            quoted(name, quoted_name_limit) + ", line " + std::to_string(line_number) + ": " + why;
        return read;
    };
    // The bookmark being read: its name, the line of its name and its options so far.
    struct section {
        std::string name;
        std::size_t line = 0;
        std::vector<std::pair<std::string, std::string>> options;
        // Finds a repeated key, while options keeps the order of the file.
        std::set<std::string> keys;
    };
    std::optional<section> open;
    // The bookmark's options together, checked as --from checks an image's.
    const auto close = [&]() -> std::string {
        // Nothing is open at the first name, nor at the end of a text without bookmarks.
        if (!open) return {};
        // Runs the command line's own parser over the options as if they came from an image: the
        // reader passed in answers with the stored options, whatever name it is asked for.
        const stored_view stored{open->options, {}};
        const parse_outcome parsed =
            parse_render_options({"--from", "bookmark", "bookmark.png"}, 1,
                                 [&stored](const std::string &) { return stored; });
        if (!parsed.error.empty()) {
            line_number = open->line;
            return "the bookmark " + quoted(open->name) + " is not a view: " + parsed.error;
        }
        read.bookmarks.push_back({open->name, parsed.options.view});
        open.reset();
        return {};
    };

    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline makes find return npos, which min turns into the text's
        // end; at then lies past the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++line_number;
        // Lets a file with CRLF line ends match first_line, which is compared before any trimming.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line_number == 1) {
            if (line != first_line)
                return fail("not a bookmarks file of Kestrova: its first line is not " +
                            quoted(first_line));
            continue;
        }
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 2)
                return fail("a bookmark's name in brackets does not end with ]");
            // The previous bookmark must be closed before the new name is checked: only then is it
            // in read.bookmarks, where a repeat of its name is found.
            if (const std::string error = close(); !error.empty()) return fail(error);
            // Only the outer brackets are cut, so a name may hold brackets itself: "[a]b]" names
            // "a]b".
            const std::string bookmark_name = trimmed(line.substr(1, line.size() - 2));
            const std::string refusal =
                bookmark_name_refusal(bookmark_name, read.bookmarks, read.bookmarks.size());
            if (!refusal.empty()) return fail(refusal);
            open = section{bookmark_name, line_number, {}, {}};
            continue;
        }
        // The first = divides the line, so any later one stays in the value.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            return fail("expected [NAME] or OPTION = VALUE, got " + quoted(line));
        if (!open) return fail("an option before the first bookmark's name");
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        const render_option *option = view_option(key);
        if (option == nullptr) return fail("unknown option " + quoted(key));
        if (!open->keys.insert(key).second)
            return fail(quoted(key) + " is given twice in one bookmark");
        // The value is read into scratch options only to check it while its line number is known;
        // close() reads the kept text again.
        render_options scratch;
        option_target target{scratch, false, {}};
        if (!option->rule.read(target, value))
            return fail(key + ": expected " + option->rule.expected + ", got " + quoted(value));
        open->options.emplace_back(option->name, value);
    }
    // No further name follows the last bookmark, so it is closed here; without this it would be
    // lost.
    if (const std::string error = close(); !error.empty()) return fail(error);
    return read;
}

bookmarks_read read_bookmarks(const std::string &path) {
    const auto cannot_read = [&path] {
        return bookmarks_read{
            {}, "cannot read " + quoted(path, quoted_name_limit) + ": " + std::strerror(errno)};
    };
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(path.c_str(), "rb"),
                                                              &std::fclose);
    // A missing file, or a missing folder on the way to it, is an empty list and not a fault.
    if (!in) return errno == ENOENT ? bookmarks_read{} : cannot_read();
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, in.get());
        text.append(buffer, got);
        // Checked after each block, so reading stops at most one block past the limit. Sixteen
        // full blocks make exactly 1 MiB, which is still accepted; one byte more is refused.
        if (text.size() > max_file_bytes)
            return {{},
                    quoted(path, quoted_name_limit) +
                        " is larger than 1 MiB: it is not a bookmarks file of Kestrova"};
        // A short read means the end or an error; ferror tells them apart below.
        if (got < sizeof buffer) break;
    }
    // A folder opens, and fails at its first read.
    if (std::ferror(in.get())) return cannot_read();
    return parse_bookmarks(text, path);
}

std::string write_bookmarks(const std::string &path, const std::vector<bookmark> &bookmarks) {
    make_folders(path);
    output_file out(path);
    if (!out.is_open()) return out.error();
    const std::string text = bookmarks_text(bookmarks);
    if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size()) {
        // The temporary file goes with out, uncommitted.
        return "cannot write " + quoted(path, quoted_name_limit) + ": " + std::strerror(errno);
    }
    // Until commit() succeeds, the file at path stays as it was.
    return out.commit() ? std::string() : out.error();
}

// Spaces at the ends are not looked at here, so the name is to be trimmed first, as
// parse_bookmarks does; otherwise "a " would pass beside "a" and clash with it when read back.
std::string bookmark_name_refusal(const std::string &name, const std::vector<bookmark> &bookmarks,
                                  std::size_t index) {
    if (name.empty()) return "A bookmark needs a name.";
    if (characters(name) > max_bookmark_name)
        return "A name has at most " + std::to_string(max_bookmark_name) + " characters.";
    // The cast matters: where char is signed, the bytes of a non-ASCII character are negative and
    // would count as below 0x20. A newline must be refused because it would break the name's line
    // in the file.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return "A name cannot hold a control character.";
    for (std::size_t i = 0; i < bookmarks.size(); ++i)
        if (i != index && bookmarks[i].name == name)
            return "There is already a bookmark named " + quoted(name) + ".";
    return {};
}

std::string trimmed_name(const std::string &name) { return trimmed(name); }
