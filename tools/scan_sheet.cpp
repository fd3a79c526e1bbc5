// The contact sheet: pictures rendered small, labelled in a font of our own, written as a PNG.
#include "tools/scan_sheet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

#include "engine/colour_ramp.h"
#include "engine/render_job.h"
#include "engine/sequence_text.h"
#include "tools/image_writers.h"

namespace {

// A 5 x 7 font of the characters labels hold; any other draws as '?'. kestrova-render has no
// font library, and these few need none.
struct glyph {
    char character;
    // Seven strings of five characters each, '#' for ink; draw_text reads exactly glyph_height by
    // glyph_width of them, so a shorter row would be read past its end.
    const char *rows[7];
};

// The '?' has to stay the last entry, because glyph_of falls back on the last one. Letters such as
// 'e' and signs such as '-' are needed for rates too: 0.00001234 is labelled 1.234e-05.
constexpr glyph font[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'a', {"     ", "     ", " ### ", "    #", " ####", "#   #", " ####"}},
    {'b', {"#    ", "#    ", "# ## ", "##  #", "#   #", "#   #", "#### "}},
    {'c', {"     ", "     ", " ### ", "#    ", "#    ", "#   #", " ### "}},
    {'d', {"    #", "    #", " ## #", "#  ##", "#   #", "#   #", " ####"}},
    {'e', {"     ", "     ", " ### ", "#   #", "#####", "#    ", " ### "}},
    {'f', {"  ## ", " #  #", " #   ", "###  ", " #   ", " #   ", " #   "}},
    {'h', {"#    ", "#    ", "# ## ", "##  #", "#   #", "#   #", "#   #"}},
    {'i', {"  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'m', {"     ", "     ", "## # ", "# # #", "# # #", "#   #", "#   #"}},
    {'n', {"     ", "     ", "# ## ", "##  #", "#   #", "#   #", "#   #"}},
    {'o', {"     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "}},
    {'r', {"     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    "}},
    {'s', {"     ", "     ", " ####", "#    ", " ### ", "    #", "#### "}},
    {'t', {" #   ", " #   ", "###  ", " #   ", " #   ", " #  #", "  ## "}},
    {'u', {"     ", "     ", "#   #", "#   #", "#   #", "#  ##", " ## #"}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {':', {"     ", "  #  ", "  #  ", "     ", "  #  ", "  #  ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {'#', {" # # ", " # # ", "#####", " # # ", "#####", " # # ", " # # "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
};

constexpr int glyph_width = 5;
constexpr int glyph_height = 7;
// One blank column after each glyph, so characters start 6 pixels apart.
constexpr int advance = glyph_width + 1;
constexpr int line_height = glyph_height + 2;
// Pixels left between neighbouring tiles and along the edges of the sheet.
constexpr int gap = 4;
// Two lines of 9 pixels and 2 pixels above them, 20 in all; write_contact_sheet starts the text 2
// pixels under the picture to match.
constexpr int label_height = 2 * line_height + 2;
constexpr rgb_triple background{24, 24, 24};
constexpr rgb_triple ink{235, 235, 235};

const glyph &glyph_of(char c) {
    for (const glyph &g : font) {
        if (g.character == c) return g;
    }
    return font[std::size(font) - 1];
}

// An RGB image held whole: the sheet.
struct canvas {
    int width;
    int height;
    std::vector<unsigned char> pixels;

    void set(int x, int y, rgb_triple colour) {
        // Rows lie one after the other, three bytes to a pixel. The index is computed as
        // std::size_t so that a large sheet does not overflow int. Callers keep x and y inside the
        // canvas, since nothing is checked here.
        unsigned char *p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = colour.red;
        p[1] = colour.green;
        p[2] = colour.blue;
    }
};

// Draws `text` with its top left at (x, y), cut at x + limit.
void draw_text(canvas &c, int x, int y, int limit, const std::string &text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int left = x + static_cast<int>(i) * advance;
        // Only whole glyphs are drawn, so text never runs into the next tile. With a limit of 100
        // the glyph at index 15 ends at 15 * 6 + 5 = 95 and is drawn, the one at index 16 would
        // end at 101 and is not, which leaves 16 characters.
        if (left + glyph_width > x + limit) return;
        const glyph &g = glyph_of(text[i]);
        for (int row = 0; row < glyph_height; ++row) {
            for (int column = 0; column < glyph_width; ++column) {
                // Blank cells are left alone, so the background painted earlier shows through.
                if (g.rows[row][column] == '#') c.set(left + column, y + row, ink);
            }
        }
    }
}

// A rate for a label: four digits are enough to tell the tiles apart.
std::string short_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// The same in full, for the text chunk.
std::string exact_number(double value) {
    // Seventeen significant digits are enough to read back the same double. The longest result,
    // with sign, point and a three-digit exponent, is 24 characters, so it fits the buffer with
    // its terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The smallest number whose square is at least `count`, found by counting up: 4 gives 2 and 5
// gives 3. A count of 0 gives 1, so the divisions by the number of columns stay defined.
int columns_for(int count) {
    int columns = 1;
    while (columns * columns < count) ++columns;
    return columns;
}

}  // namespace

sheet_size contact_sheet_size(int count, int width, int height) {
    const int columns = columns_for(count);
    // Division rounded up, so a last row that is only partly filled still gets its space.
    const int rows = (count + columns - 1) / columns;
    // One gap leads, and each tile brings its own gap after it. Five pictures of 100 x 80 make 3
    // columns and 2 rows: 4 + 3 * 104 = 316 wide and 4 + 2 * (80 + 20 + 4) = 212 high. The tile
    // positions in write_contact_sheet follow the same sum and must change with it.
    return {gap + columns * (width + gap), gap + rows * (height + label_height + gap)};
}

std::string write_contact_sheet(std::FILE *out, const std::vector<sheet_picture> &pictures,
                                int width, int height, int threads) {
    const int count = static_cast<int>(pictures.size());
    const sheet_size size = contact_sheet_size(count, width, height);
    canvas sheet{
        size.width, size.height,
        std::vector<unsigned char>(static_cast<std::size_t>(size.width) * size.height * 3)};
    // Painted before any thread starts: the gaps, the label strips and the unused tiles of the
    // last row are not filled by the pictures.
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) sheet.set(x, y, background);
    }
    const int columns = columns_for(count);
    // The index of the next picture to render. fetch_add hands each index to one thread only, so a
    // slow picture holds up one thread while the others go on.
    std::atomic<int> next{0};
    const auto work = [&] {
        // One buffer for each thread, reused for its pictures, which all have the same size.
        std::vector<unsigned char> slots(static_cast<std::size_t>(width) * height);
        // render takes a stop flag; this one stays 0, so no picture is stopped halfway from here.
        const std::atomic<std::int32_t> stop{0};
        for (int k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
            const render_options &o = pictures[static_cast<std::size_t>(k)].options;
            render_job(o.view, width, height).render(0, 1, slots.data(), width, stop);
            // Each thread fills its own cells of the sheet.
            const int left = gap + (k % columns) * (width + gap);
            const int top = gap + (k / columns) * (height + label_height + gap);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Tiles do not overlap, so the threads write to different bytes of the shared
                    // vector and need no lock. The palette is the picture's own, so tiles may
                    // differ in colours.
                    sheet.set(left + x, top + y,
                              ramp_colour(o.view.palette,
                                          slots[static_cast<std::size_t>(y) * width + x]));
                }
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        // Counting starts at 1 because the calling thread works too, and there are never more
        // threads than pictures: 8 threads for 3 pictures start 2 more.
        for (int i = 1; i < std::min(threads, count); ++i) pool.emplace_back(work);
    } catch (...) {
        // With the counter at the end, the threads already running finish the picture they hold
        // and take no other. They must be joined before the exception leaves, since they use this
        // function's locals and destroying a joinable std::thread ends the program.
        next.store(count);
        for (std::thread &t : pool) t.join();
        throw;
    }
    work();
    // Labels and rows come after the join, so from here one thread alone touches the sheet, and
    // the listing keeps the order of `pictures` whichever picture was finished first.
    for (std::thread &t : pool) t.join();

    std::string listing;
    for (int k = 0; k < count; ++k) {
        const sheet_picture &p = pictures[static_cast<std::size_t>(k)];
        const lyap_view &v = p.options.view;
        const int left = gap + (k % columns) * (width + gap);
        // The top of the tile as in the rendering loop, then past the picture and the 2 pixels
        // above the label.
        const int top = gap + (k / columns) * (height + label_height + gap) + height + 2;
        const std::string &sequence = sequence_as_written(v);
        // The label may be cut at the tile's width; the listing below keeps the whole sequence and
        // the exact rates.
        draw_text(sheet, left, top, width, "#" + std::to_string(p.rank) + " " + sequence);
        draw_text(sheet, left, top + line_height, width,
                  "a " + short_number(v.a_min) + ":" + short_number(v.a_max) + " b " +
                      short_number(v.b_min) + ":" + short_number(v.b_max));
        listing += std::to_string(p.rank) + " " + exact_number(p.score) + " " + sequence + " " +
                   exact_number(v.a_min) + ":" + exact_number(v.a_max) + " " +
                   exact_number(v.b_min) + ":" + exact_number(v.b_max) + "\n";
    }
    image_row_writer writer(out, true, pixel_layout::rgb, size.width, size.height,
                            {{"Kestrova scan", listing}}, nullptr, threads);
    // Stops at the first row that fails, as the rows after it could not make a whole file.
    for (int y = 0; y < size.height && writer.error().empty(); ++y) {
        writer.write_row(&sheet.pixels[static_cast<std::size_t>(y) * size.width * 3]);
    }
    writer.finish();
    // Read after finish, so that a failure in closing the PNG is reported like one in a row.
    return writer.error();
}
