// SDL2 is included only in platform/display/sdl, FreeType and fontconfig only in
// platform/interface/font: everything else reaches them through the platform's interfaces. And
// each folder includes only its own headers and those the table in docs/design.md allows it,
// header-only ones too, which the link would let through; the table allows nothing unused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The header an #include line names, with its opening < or ", or nothing for other lines.
std::string included(const std::string &line) {
    // Blanks may stand before the #, after it and after the word include. What is returned runs to
    // the end of the line, closing mark and trailing comment included, so callers test its
    // beginning or cut it themselves. For example, "#  include <map>" gives "<map>".
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
    at = line.find_first_not_of(" \t", at + 7);
    return at == std::string::npos ? std::string{} : line.substr(at);
}

bool names_sdl(const std::string &header) {
    return header.starts_with("<SDL") || header.starts_with("\"SDL");
}

bool names_font_library(const std::string &header) {
    // The first character is the opening mark and is skipped. The header must not be empty, since
    // substr(1) would throw; the caller passes over empty ones first.
    for (const char *name : {"ft2build.h", "freetype/", "fontconfig/"})
        if (header.substr(1).starts_with(name)) return true;
    return false;
}

TEST(Includes, SdlAndFreeTypeStayInTheirOwnDirectories) {
    const fs::path root = KESTROVA_SOURCE_DIR;
    int files = 0;
    for (const char *top :
         {"app", "engine", "platform", "tools", "view", "space", "tests", "bench"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto &entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++files;
            const std::string where = fs::relative(entry.path(), root).generic_string();
            const bool sdl_home = where.starts_with("platform/display/sdl/");
            const bool font_home = where.starts_with("platform/interface/font/");
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string header = included(line);
                if (header.empty()) continue;
                EXPECT_FALSE(!sdl_home && names_sdl(header)) << where << ":" << number;
                EXPECT_FALSE(!font_home && names_font_library(header)) << where << ":" << number;
            }
        }
    }
    EXPECT_GT(files, 20);
}

// The names in backquotes in a piece of a table row.
std::set<std::string> quoted(const std::string &cell) {
    std::set<std::string> names;
    for (std::size_t open = cell.find('`'); open != std::string::npos;
         open = cell.find('`', open + 1)) {
        const std::size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        names.insert(cell.substr(open + 1, close - open - 1));
        // Going on from the closing backquote keeps it from being taken as the next opening one.
        // In "`a`, `b`" the first pair is at 0 and 2, the search resumes at 3, and the second pair
        // is at 5 and 7.
        open = close;
    }
    return names;
}

// The rows of the design notes' include table: a folder and the platform folders it may include.
std::map<std::string, std::set<std::string>> include_table(const fs::path &design) {
    std::map<std::string, std::set<std::string>> table;
    // A file that cannot be opened yields no lines and so an empty table, which the caller's
    // ASSERT on a known row catches.
    std::ifstream in(design);
    std::string line;
    while (std::getline(in, line)) {
        // Rows count when their first cell opens with a backquoted name, which leaves out prose
        // and the table's heading and rule.
        if (!line.starts_with("| `")) continue;
        const std::size_t split = line.find('|', 1);
        if (split == std::string::npos) continue;
        const std::set<std::string> folder = quoted(line.substr(1, split - 1));
        // The first cell must name exactly one folder; the names in all the later cells together
        // form its allowed set. "| `a` | `b`, `c` |" gives a the set b and c.
        if (folder.size() == 1) table[*folder.begin()] = quoted(line.substr(split + 1));
    }
    return table;
}

// The header of ours that an include line names, as written between its quotes or brackets, or
// nothing for a system header or a macro.
std::string ours(const std::string &header) {
    if (header.empty() || (header[0] != '"' && header[0] != '<')) return {};
    const std::size_t close = header.find(header[0] == '"' ? '"' : '>', 1);
    const std::string name = header.substr(1, close == std::string::npos ? close : close - 1);
    if (header[0] == '"') return name;
    for (const char *top :
         {"app/", "bench/", "engine/", "fuzz/", "platform/", "space/", "tests/", "tools/", "view/"})
        if (name.starts_with(top)) return name;
    return {};
}

TEST(Includes, EachFolderIncludesOnlyWhatTheDesignTableAllows) {
    const fs::path root = KESTROVA_SOURCE_DIR;
    const auto table = include_table(root / "docs" / "design.md");
    ASSERT_TRUE(table.contains("platform/interface/private")) << "no include table found";
    ASSERT_TRUE(table.contains("tools")) << "the include table has no rows for our own folders";
    int checked = 0;
    std::map<std::string, std::set<std::string>> used;
    for (const char *top : {"app", "engine", "platform", "tools", "view", "space", "bench"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto &entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            const std::string where = fs::relative(entry.path(), root).generic_string();
            // Outside platform/ a whole top folder has one row.
            const std::string folder = where.starts_with("platform/")
                                           ? fs::path(where).parent_path().generic_string()
                                           : std::string(top);
            const auto row = table.find(folder);
            if (row == table.end()) {
                ADD_FAILURE() << where << ": its folder has no row in the include table";
                continue;
            }
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string header = ours(included(line));
                if (header.empty()) continue;
                ++checked;
                // Named from the tree's top, so that the line itself says which folder it uses.
                if (!fs::is_regular_file(root / header)) {
                    ADD_FAILURE() << where << ":" << number << " includes \"" << header
                                  << "\", which is not a file named from the tree's top";
                    continue;
                }
                const std::string target = fs::path(header).parent_path().generic_string();
                used[folder].insert(target);
                EXPECT_TRUE(target == folder || row->second.contains(target))
                    << where << ":" << number << " includes " << header << " from " << target;
            }
        }
    }
    EXPECT_GT(checked, 300);
    // A grant that no line uses only widens what a folder could come to depend on.
    for (const auto &[folder, grants] : table)
        for (const std::string &grant : grants)
            EXPECT_TRUE(used[folder].contains(grant))
                << "the include table lets " << folder << " include " << grant
                << ", which none of its sources does";
}

}  // namespace
