// The PNG writer: the same bytes however many threads compress them, pixels that decode as
// given, palette images, and files written by plain libpng read, opened and stitched as ours.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/decoded_image.h"
#include "tests/tools/render_process.h"
#include "tools/image_writers.h"
#include "tools/png_text.h"

namespace {

namespace fs = std::filesystem;

struct written_png {
    std::string bytes;
    std::string error;
};

written_png write_png(pixel_layout layout, int width, int height,
                      const std::vector<unsigned char> &pixels, const rgb_palette *palette,
                      int threads) {
    std::FILE *file = std::tmpfile();
    const std::vector<png_text_entry> text = {{"Title", "rows"}, {"Comment", "of a test"}};
    written_png out;
    {
        image_row_writer writer(file, true, layout, width, height, text, palette, threads);
        const std::size_t row =
            static_cast<std::size_t>(width) * (layout == pixel_layout::rgb ? 3 : 1);
        for (int y = 0; y < height && writer.write_row(pixels.data() + y * row); ++y) {
        }
        writer.finish();
        out.error = writer.error();
    }
    out.bytes.resize(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(out.bytes.data(), 1, out.bytes.size(), file), out.bytes.size());
    std::fclose(file);
    return out;
}

// `count` colours, some of them repeated, as a view's ramp may repeat one.
rgb_palette palette_of(int count) {
    rgb_palette palette;
    for (int i = 0; i < count; ++i) {
        const int c = i % 200;
        palette.push_back({static_cast<unsigned char>(c * 7), static_cast<unsigned char>(255 - c),
                           static_cast<unsigned char>(c * c)});
    }
    return palette;
}

// Smooth bands with a sprinkle of noise, like a render's: runs for the compressor, changes from
// row to row for the filter.
std::vector<unsigned char> pixels_of(pixel_layout layout, int width, int height,
                                     const rgb_palette *palette) {
    std::vector<unsigned char> pixels;
    unsigned noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            int value = (x / 5 + y / 3 + ((noise >> 16) % 11 == 0 ? (noise >> 8) % 37 : 0)) % 256;
            if (palette != nullptr) {
                const auto &colour = (*palette)[value % palette->size()];
                pixels.insert(pixels.end(), colour.begin(), colour.end());
            } else if (layout == pixel_layout::rgb) {
                pixels.insert(pixels.end(), {static_cast<unsigned char>(value),
                                             static_cast<unsigned char>(255 - value),
                                             static_cast<unsigned char>(value * 3)});
            } else {
                pixels.push_back(static_cast<unsigned char>(value));
            }
        }
    }
    return pixels;
}

TEST(PngEncoder, TheBytesDoNotDependOnTheThreadsThatCompressThem) {
    const rgb_palette full = palette_of(256);
    const rgb_palette few = palette_of(3);
    struct encoder_case {
        pixel_layout layout;
        int width;
        int height;
        const rgb_palette *palette;
    };
    const encoder_case cases[] = {
        {pixel_layout::grey, 1, 1, nullptr},
        // Segments of 109 rows, the last one short.
        {pixel_layout::grey, 300, 1500, nullptr},
        {pixel_layout::rgb, 437, 700, nullptr},
        {pixel_layout::rgb, 1024, 300, &full},
        {pixel_layout::rgb, 50, 9000, &few},
        // Wider than a segment's pixels: a row a segment.
        {pixel_layout::rgb, 65536, 5, &full},
    };
    for (const encoder_case &c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 (c.palette != nullptr ? " palette" : "");
        const std::vector<unsigned char> pixels = pixels_of(c.layout, c.width, c.height, c.palette);
        const written_png alone = write_png(c.layout, c.width, c.height, pixels, c.palette, 1);
        ASSERT_EQ(alone.error, "") << name;
        const decoded_image decoded =
            decode_png(alone.bytes, c.layout == pixel_layout::rgb ? 3 : 1);
        EXPECT_TRUE(decoded.pixels == pixels) << name;
        EXPECT_EQ(decoded.colour_type, c.palette != nullptr            ? PNG_COLOR_TYPE_PALETTE
                                       : c.layout == pixel_layout::rgb ? PNG_COLOR_TYPE_RGB
                                                                       : PNG_COLOR_TYPE_GRAY)
            << name;
        for (const int threads : {2, 7, 15}) {
            const written_png shared =
                write_png(c.layout, c.width, c.height, pixels, c.palette, threads);
            EXPECT_EQ(shared.error, "") << name;
            EXPECT_TRUE(shared.bytes == alone.bytes) << name << " on " << threads << " threads";
        }
    }
}

TEST(PngEncoder, AColourOutsideItsPaletteFailsTheWrite) {
    const rgb_palette palette = palette_of(4);
    std::vector<unsigned char> pixels = pixels_of(pixel_layout::rgb, 600, 900, &palette);
    pixels[3 * (600 * 700 + 5)] ^= 1;
    for (const int threads : {1, 4}) {
        EXPECT_EQ(write_png(pixel_layout::rgb, 600, 900, pixels, &palette, threads).error,
                  "PNG: a pixel's colour is not in the palette")
            << threads << " threads";
    }
}

// A PNG as plain libpng writes it by default (RGB, its own filters and zlib settings), with the
// text and pixels of `from`, as kestrova-render wrote its images before.
void rewrite_with_libpng(const fs::path &from, const fs::path &to) {
    std::vector<unsigned char> pixels;
    png_header header;
    png_row_reader rows;
    rows.header = [&](const png_header &h) {
        header = h;
        return true;
    };
    rows.row = [&](const unsigned char *row) {
        pixels.insert(pixels.end(), row, row + static_cast<std::size_t>(header.width) * 3);
        return true;
    };
    std::FILE *in = std::fopen(from.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    const png_text_outcome read = read_png_image(in, from.string(), rows);
    std::fclose(in);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(header.channels, 3);

    std::FILE *out = std::fopen(to.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, out);
    png_set_IHDR(png, info, header.width, header.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_text> text(read.text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i].compression = PNG_TEXT_COMPRESSION_NONE;
        text[i].key = const_cast<char *>(read.text[i].first.c_str());
        text[i].text = const_cast<char *>(read.text[i].second.c_str());
        text[i].text_length = read.text[i].second.size();
    }
    png_set_text(png, info, text.data(), static_cast<int>(text.size()));
    png_write_info(png, info);
    for (int y = 0; y < header.height; ++y) {
        png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * header.width * 3);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// Images kestrova-render wrote before it wrote palettes: their bands stitch, among new ones, to
// today's one-run image, and --from renders them again to it.
TEST(PngEncoder, ImagesWrittenByPlainLibpngStitchAndRenderAgain) {
    scratch_directory dir;
    const std::vector<std::string> view = {"--size", "300x200", "--threads", "3", "--palette", "2"};
    auto render = [&](std::vector<std::string> args, const std::string &output) {
        args.insert(args.begin(), view.begin(), view.end());
        args.push_back(output);
        const kestrova_test::run_result r = run_render(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
    };
    render({}, "whole.png");
    const std::string whole = read_file(dir.path() / "whole.png");
    ASSERT_EQ(whole.at(25), PNG_COLOR_TYPE_PALETTE);
    for (int band = 0; band < 3; ++band) {
        render({"--band", std::to_string(band) + "/3"}, "new-" + std::to_string(band) + ".png");
    }
    rewrite_with_libpng(dir.path() / "new-0.png", dir.path() / "old-0.png");
    rewrite_with_libpng(dir.path() / "new-2.png", dir.path() / "old-2.png");
    rewrite_with_libpng(dir.path() / "whole.png", dir.path() / "old-whole.png");
    ASSERT_EQ(read_file(dir.path() / "old-whole.png").at(25), PNG_COLOR_TYPE_RGB);

    const kestrova_test::run_result stitched =
        run_render({"--stitch", "stitched.png", "old-2.png", "new-1.png", "old-0.png"}, dir.path());
    ASSERT_EQ(stitched.status, 0) << stitched.err;
    EXPECT_TRUE(read_file(dir.path() / "stitched.png") == whole);
    const kestrova_test::run_result again =
        run_render({"--from", "old-whole.png", "again.png"}, dir.path());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(read_file(dir.path() / "again.png") == whole);
}

// The chunk of the `index`th segment of a PNG kestrova-render wrote: where its type starts and
// its data's length.
struct segment_chunk {
    std::size_t type = std::string::npos;
    std::size_t length = 0;
};

segment_chunk find_segment(const std::string &png, int index) {
    segment_chunk found;
    for (int i = 0; i <= index; ++i) {
        found.type = png.find("IDAT", found.type == std::string::npos ? 0 : found.type + 4);
        if (found.type == std::string::npos) {
            return found;
        }
    }
    found.length = 0;
    for (int i = 4; i > 0; --i) {
        found.length = found.length << 8 | static_cast<unsigned char>(png[found.type - i]);
    }
    return found;
}

// Sets the CRC of the chunk whose type starts at `type` to match its bytes.
void mend_crc(std::string &png, std::size_t type, std::size_t length) {
    const auto *from = reinterpret_cast<const Bytef *>(png.data() + type);
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, from, static_cast<uInt>(length + 4)));
    for (int i = 0; i < 4; ++i) {
        png[type + 4 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
}

void write_file(const fs::path &path, const std::string &bytes) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A band whose image data is damaged in one of its segments, the chunk's CRC made to match or
// not, is refused with one line, and nothing is written: neither libpng's CRC nor zlib's
// checksum lets it pass. The segment is the band's last, which is compressed again, or one in
// its middle, which the stitcher copies as it is when its band starts where a segment does.
TEST(PngEncoder, ABandWithADamagedSegmentIsRefusedByTheStitcher) {
    struct damage_case {
        std::vector<std::string> view;
        int segment;
    };
    const damage_case cases[] = {
        // 200 rows of 300 pixels are two segments.
        {{"--size", "300x600", "--threads", "2"}, 1},
        // Segments of 8 rows, 4 a band, band 1 starting at the fifth.
        {{"--size", "4096x96", "--threads", "2"}, 1},
    };
    for (const damage_case &c : cases) {
        scratch_directory dir;
        for (int band = 0; band < 3; ++band) {
            std::vector<std::string> args = c.view;
            args.insert(args.end(), {"--band", std::to_string(band) + "/3",
                                     "band-" + std::to_string(band) + ".png"});
            ASSERT_EQ(run_render(args, dir.path()).status, 0);
        }
        const std::string sound = read_file(dir.path() / "band-1.png");
        const segment_chunk chunk = find_segment(sound, c.segment);
        ASSERT_NE(chunk.type, std::string::npos) << "the band holds one segment";
        const std::size_t length = chunk.length;
        ASSERT_GT(length, 40u);
        for (const bool crc_made_to_match : {false, true}) {
            for (const std::size_t at : {std::size_t{3}, length / 2, length - 6, length - 2}) {
                std::string damaged = sound;
                damaged[chunk.type + 4 + at] ^= 0x5a;
                if (crc_made_to_match) {
                    mend_crc(damaged, chunk.type, length);
                }
                write_file(dir.path() / "damaged.png", damaged);
                const kestrova_test::run_result r = run_render(
                    {"--stitch", "out.png", "band-0.png", "damaged.png", "band-2.png"}, dir.path());
                const std::string line = c.view[1] + ", byte " + std::to_string(at) +
                                         (crc_made_to_match ? ", its CRC made to match" : "");
                EXPECT_EQ(r.status, 2) << line << ": " << r.err;
                EXPECT_NE(r.err.find("'damaged.png' is a damaged PNG image"), std::string::npos)
                    << line << ": " << r.err;
                EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << line << ": " << r.err;
                EXPECT_FALSE(fs::exists(dir.path() / "out.png")) << line;
            }
        }
    }
}

// The segments in the middle of a band go into the stitched image as they are: one compressed
// otherwise (stored, as zlib's level 0 gives it) decodes to the same rows, and so it is copied,
// where compressing its rows again would give the one-run image's bytes.
TEST(PngEncoder, TheStitcherCopiesTheSegmentsInTheMiddleOfABand) {
    scratch_directory dir;
    const std::vector<std::string> view = {"--size", "4096x96", "--threads", "2"};
    std::vector<std::string> whole_args = view;
    whole_args.push_back("whole.png");
    ASSERT_EQ(run_render(whole_args, dir.path()).status, 0);
    for (int band = 0; band < 3; ++band) {
        std::vector<std::string> args = view;
        args.insert(args.end(), {"--band", std::to_string(band) + "/3",
                                 "band-" + std::to_string(band) + ".png"});
        ASSERT_EQ(run_render(args, dir.path()).status, 0);
    }
    const std::string whole = read_file(dir.path() / "whole.png");
    const std::string sound = read_file(dir.path() / "band-1.png");
    const segment_chunk chunk = find_segment(sound, 1);
    ASSERT_NE(chunk.type, std::string::npos);

    std::vector<unsigned char> rows(1 << 20);
    z_stream in{};
    ASSERT_EQ(inflateInit2(&in, -15), Z_OK);
    in.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(sound.data() + chunk.type + 4));
    in.avail_in = static_cast<uInt>(chunk.length);
    in.next_out = rows.data();
    in.avail_out = static_cast<uInt>(rows.size());
    ASSERT_EQ(inflate(&in, Z_SYNC_FLUSH), Z_OK);
    rows.resize(in.total_out);
    inflateEnd(&in);
    ASSERT_EQ(rows.size(), 8u * 4097u);

    std::string stored(rows.size() + 1024, '\0');
    z_stream out{};
    ASSERT_EQ(deflateInit2(&out, 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    out.next_in = rows.data();
    out.avail_in = static_cast<uInt>(rows.size());
    out.next_out = reinterpret_cast<Bytef *>(stored.data());
    out.avail_out = static_cast<uInt>(stored.size());
    ASSERT_EQ(deflate(&out, Z_SYNC_FLUSH), Z_OK);
    stored.resize(out.total_out);
    deflateEnd(&out);

    std::string restored = sound.substr(0, chunk.type - 4);
    for (int i = 3; i >= 0; --i) {
        restored.push_back(static_cast<char>(stored.size() >> (8 * i)));
    }
    restored += "IDAT" + stored + "CRC!";
    mend_crc(restored, chunk.type, stored.size());
    restored += sound.substr(chunk.type + 4 + chunk.length + 4);
    write_file(dir.path() / "restored.png", restored);

    const kestrova_test::run_result r = run_render(
        {"--stitch", "stitched.png", "band-2.png", "restored.png", "band-0.png"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string stitched = read_file(dir.path() / "stitched.png");
    EXPECT_NE(stitched.find(stored), std::string::npos) << "the segment was compressed again";
    const std::vector<unsigned char> pixels = decode_png(whole, 3).pixels;
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(decode_png(stitched, 3).pixels == pixels);
}

}  // namespace
