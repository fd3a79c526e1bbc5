// Text in the one font of the interface, DejaVu Sans, rendered with FreeType.
#include "platform/interface/font/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app/private/program_name.h"
#include "platform/unicode/utf8.h"

namespace platform::font {
namespace {

// A glyph rendered at one pixel size, copied out of the face's single glyph slot because the next
// load overwrites that slot. If loading fails, only the index is set: the zero width and advance
// make layout draw nothing and leave the pen in place.
struct cached_glyph {
    FT_UInt index = 0;
    int advance = 0;  // whole pixels
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;  // width bytes per row
};

// FreeType is not thread-safe: one mutex covers the face, its size and the cache.
struct face_cache {
    // layout and height hold this for their whole run. The helpers that take a face_cache do not
    // lock, so they must be called with it held.
    std::mutex mutex;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // 0 until the first set_size; pixel_size yields at least 1, so the first request always
    // reaches FreeType.
    int size = 0;  // the pixel size the face is set to
    // Keyed by pixel size and code point. Entries are never erased, and a map keeps its elements
    // in place on insertion, so references to them stay good.
    std::map<std::pair<int, char32_t>, cached_glyph> glyphs;
};

[[noreturn]] void fail(const std::string &reason) {
    std::fprintf(stderr, "%s: cannot load a font: %s\n", platform::program_name(), reason.c_str());
    std::exit(1);
}

// The file fontconfig picks for "DejaVu Sans". Nothing else in the program uses fontconfig.
std::string font_file() {
    if (!FcInit()) fail("fontconfig could not be initialised");
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("DejaVu Sans"));
    // fontconfig expects both substitutions on the pattern before it is matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8 *file = nullptr;
    std::string path;
    // The string belongs to the match, so it is copied into path before the match is destroyed.
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char *>(file);
    if (match != nullptr) FcPatternDestroy(match);
    // Only the file is needed from fontconfig: its configuration goes now rather than linger.
    FcFini();
    if (path.empty()) fail("fontconfig found no font for \"DejaVu Sans\"");
    return path;
}

// Loaded on first use and kept for the life of the process.
face_cache &cache() {
    // The language runs this initialiser once even when several threads arrive together, so
    // loading needs no lock of its own.
    static face_cache *const instance = [] {
        auto *c = new face_cache;
        const std::string path = font_file();
        if (FT_Init_FreeType(&c->library) != 0) fail("FreeType could not be initialised");
        if (FT_New_Face(c->library, path.c_str(), 0, &c->face) != 0)
            fail("FreeType could not open " + path);
        return c;
    }();
    return *instance;
}

void set_size(face_cache &c, int size) {
    if (c.size == size) return;
    FT_Set_Pixel_Sizes(c.face, 0, static_cast<FT_UInt>(size));
    c.size = size;
}

const cached_glyph &glyph_for(face_cache &c, int size, char32_t code) {
    const auto key = std::make_pair(size, code);
    auto found = c.glyphs.find(key);
    if (found != c.glyphs.end()) return found->second;
    set_size(c, size);
    cached_glyph g;
    // A character the font lacks gives index 0, the font's missing-glyph shape, which is rendered
    // and cached like the others.
    g.index = FT_Get_Char_Index(c.face, code);
    if (FT_Load_Glyph(c.face, g.index, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = c.face->glyph;
        // Advances come in 64ths of a pixel; adding 32 before the shift rounds to the nearest. For
        // example 618 (9.66 pixels) becomes 650 >> 6 = 10.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows));
        // FreeType's rows lie pitch bytes apart, which can differ from the width. The copy is
        // packed, which is why layout passes the width as the pitch.
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                g.coverage[static_cast<std::size_t>(y * g.width + x)] =
                    slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    }
    return c.glyphs.emplace(key, std::move(g)).first->second;
}

// The character that text starts with, and its length; a byte that is part of no character
// stands for the character of its value, as Latin-1 reads it, so that a name in an older
// encoding still shows.
utf8::character next_character(std::string_view text) {
    const utf8::character c = utf8::decode(text);
    if (c.length != 0) return c;
    return {static_cast<unsigned char>(text.front()), 1};
}

int pixel_size(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

}  // namespace

namespace {

std::atomic<std::uint64_t> placed{0};

// Lays out text as layout describes; after each character, calls ended with the offset of the
// byte after it and the pen there.
int place(const char *text, float size, const escapement_delta *delta,
          const std::function<void(const glyph_image &glyph, int pen_x)> &draw,
          const std::function<void(std::size_t end, int pen)> &ended) {
    face_cache &c = cache();
    const std::lock_guard lock(c.mutex);
    const int pixels = pixel_size(size);
    int pen = 0;
    float extra = 0.0f;  // the escapement's share not yet whole pixels
    FT_UInt previous = 0;
    std::uint64_t glyphs = 0;
    const std::string_view all(text);
    for (std::size_t at = 0; at < all.size();) {
        const auto [code, length] = next_character(all.substr(at));
        at += length;
        if (code >= 0x20 && code != 0x7f) {
            ++glyphs;
            const cached_glyph &g = glyph_for(c, pixels, code);
            if (previous != 0 && g.index != 0 && FT_HAS_KERNING(c.face)) {
                set_size(c, pixels);
                FT_Vector kerning{};
                FT_Get_Kerning(c.face, previous, g.index, FT_KERNING_DEFAULT, &kerning);
                pen += static_cast<int>((kerning.x + 32) >> 6);
            }
            if (draw && g.width > 0)
                draw(glyph_image{g.coverage.data(), g.width, g.width, g.rows, g.left, g.top}, pen);
            pen += g.advance;
            if (delta != nullptr) {
                extra += code == U' ' ? delta->space : delta->nonspace;
                const int whole = static_cast<int>(extra);
                pen += whole;
                extra -= static_cast<float>(whole);
            }
            previous = g.index;
        }
        if (ended) ended(at, pen);
    }
    placed.fetch_add(glyphs, std::memory_order_relaxed);
    return pen;
}

}  // namespace

int layout(const char *text, float size, const escapement_delta *delta,
           const std::function<void(const glyph_image &glyph, int pen_x)> &draw) {
    return place(text, size, delta, draw, {});
}

std::vector<int> prefix_widths(const char *text, float size) {
    std::vector<int> widths(std::strlen(text) + 1, 0);
    std::size_t filled = 1;
    place(text, size, nullptr, {}, [&](std::size_t end, int pen) {
        // The bytes inside the character keep the width before it.
        for (; filled < end; ++filled) widths[filled] = widths[filled - 1];
        widths[end] = pen;
        filled = end + 1;
    });
    return widths;
}

std::uint64_t glyphs_placed() { return placed.load(std::memory_order_relaxed); }

font_height height(float size) {
    face_cache &c = cache();
    const std::lock_guard lock(c.mutex);
    set_size(c, pixel_size(size));
    const FT_Size_Metrics &m = c.face->size->metrics;
    font_height h;
    // These metrics are also in 64ths, and the descender is negative below the baseline. With
    // ascender 768, descender -192 and height 1024, the results are 12, 3 and 1.
    h.ascent = static_cast<float>(m.ascender) / 64.0f;
    h.descent = static_cast<float>(-m.descender) / 64.0f;
    h.leading = static_cast<float>(m.height - m.ascender + m.descender) / 64.0f;
    return h;
}

}  // namespace platform::font
