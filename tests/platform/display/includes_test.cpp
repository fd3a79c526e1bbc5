// SDL2 is included only in platform/display/sdl, FreeType and fontconfig only in
// platform/interface/font: everything else reaches them through the platform's interfaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The header an #include line names, with its opening < or ", or nothing for other lines.
std::string included(const std::string &line) {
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
    for (const char *name : {"ft2build.h", "freetype/", "fontconfig/"})
        if (header.substr(1).starts_with(name)) return true;
    return false;
}

TEST(Includes, SdlAndFreeTypeStayInTheirOwnDirectories) {
    const fs::path root = KESTROVA_SOURCE_DIR;
    int files = 0;
    for (const char *top : {"app", "engine", "platform", "tools", "view", "tests", "bench"}) {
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

}  // namespace
