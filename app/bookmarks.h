// The bookmarks: named views kept in one text file of the person's configuration folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/lyap_view.h"

struct bookmark {
    std::string name;
    lyap_view view;

    bool operator==(const bookmark &) const = default;
};

// A name has 1 to this many characters, none of them a control character, and no space at either
// end.
inline constexpr std::size_t max_bookmark_name = 64;

// The file's place: $XDG_CONFIG_HOME/kestrova/bookmarks, or $HOME/.config/kestrova/bookmarks when
// XDG_CONFIG_HOME is unset, empty or not an absolute path; empty when HOME is not one either.
std::string bookmarks_path(const char *xdg_config_home, const char *home);
// The same from the environment.
std::string bookmarks_path();

// The file's text: a first line that says what it is, then each bookmark as its name in brackets
// and its view as kestrova-render's options give it, "option = value" a line (the option's name
// without its dashes, its value as the command line gives it: a sequence as it was written),
// those an image keeps only when changed only when they are.
std::string bookmarks_text(const std::vector<bookmark> &bookmarks);

struct bookmarks_read {
    // What could be read: every bookmark before the first fault.
    std::vector<bookmark> bookmarks;
    // Empty when the whole text is good; otherwise one line naming the file and the line of the
    // fault.
    std::string error;
};

// Reads a text written by bookmarks_text, or by a person in its form: blank lines and lines that
// start with # are skipped, an option left out has its default, and each value is checked as
// kestrova-render checks it; an empty text holds no bookmarks. Messages call the file `name`.
bookmarks_read parse_bookmarks(const std::string &text, const std::string &name);
// Reads the file at path: a missing or empty file holds no bookmarks; one that cannot be read is a
// fault.
bookmarks_read read_bookmarks(const std::string &path);
// Writes the bookmarks to path whole or not at all (a temporary file in its folder, synced and
// renamed over it), making the folders that are missing; returns why it could not, or nothing.
std::string write_bookmarks(const std::string &path, const std::vector<bookmark> &bookmarks);

// Why `name` cannot be the name of bookmark `index` of bookmarks (index == bookmarks.size() for
// a new one), or nothing when it can: empty, too long, a control character, or the name of
// another.
std::string bookmark_name_refusal(const std::string &name, const std::vector<bookmark> &bookmarks,
                                  std::size_t index);
// The name with the spaces at its ends taken off.
std::string trimmed_name(const std::string &name);
