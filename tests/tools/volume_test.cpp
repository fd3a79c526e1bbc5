// Tests of --volume run as a person runs kestrova-render: each slice is the 2-D render at its c,
// bands stitch to the one-run array, the header says the shape and type, films move through c,
// and bad input is refused in one line with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/render_process.h"
#include "tools/png_text.h"

namespace {

namespace fs = std::filesystem;

void render(const std::vector<std::string> &args, const fs::path &directory) {
    const kestrova_test::run_result r = run_render(args, directory);
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(args) << ": " << r.err;
}

bool one_line(const std::string &text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

std::string shortest(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// The values of an .npy array as --exponents and --volume write it: a version 1.0 header of a
// multiple of 64 bytes, then the values.
struct npy_array {
    std::string dictionary;
    std::string values;
};

npy_array read_npy(const fs::path &file) {
    const std::string bytes = read_file(file);
    npy_array array;
    if (bytes.size() < 10 || bytes.compare(0, 8, std::string("\x93NUMPY\x01\x00", 8)) != 0) {
        ADD_FAILURE() << file << " is not an .npy array of version 1.0";
        return array;
    }
    const std::size_t length = static_cast<unsigned char>(bytes[8]) |
                               static_cast<std::size_t>(static_cast<unsigned char>(bytes[9])) << 8;
    EXPECT_EQ((10 + length) % 64, 0u) << file;
    const std::string header = bytes.substr(10, length);
    EXPECT_EQ(header.back(), '\n') << file;
    array.dictionary = header.substr(0, header.find_last_not_of(" \n") + 1);
    array.values = bytes.substr(10 + length);
    return array;
}

// Slice k's rate c as the volume documents it: the clamped low end and the step added k times.
double slice_c(double low, double high, int slices, int k) {
    low = std::max(low, 1e-307);
    high = std::min(high, 8.0);
    const double step = (high - low) / slices;
    double c = low;
    for (int i = 0; i < k; ++i) {
        c += step;
    }
    return c;
}

// The float64 values of an --exponents array as float32, as a float32 volume holds them.
std::string narrowed(const std::string &doubles) {
    std::string floats(doubles.size() / 2, '\0');
    for (std::size_t i = 0; i < doubles.size() / 8; ++i) {
        double d;
        std::memcpy(&d, doubles.data() + 8 * i, 8);
        const float f = static_cast<float>(d);
        std::memcpy(floats.data() + 4 * i, &f, 4);
    }
    return floats;
}

struct slice_case {
    const char *name;
    std::vector<std::string> view;  // the 2-D view's options, --size and --c aside
    int columns, rows, slices;
    double c_min, c_max;
    const char *type;
};

void PrintTo(const slice_case &c, std::ostream *out) { *out << c.name; }

class VolumeSlices : public testing::TestWithParam<slice_case> {};

// Each slice is the exponents of the 2-D render at its c, bit for bit, however many threads
// render the volume: a, b and the pass are the image's, c steps as documented.
TEST_P(VolumeSlices, AreTheTwoDimensionalRendersAtTheirC) {
    const slice_case &c = GetParam();
    scratch_directory dir;
    const std::string lattice =
        std::to_string(c.columns) + "x" + std::to_string(c.rows) + "x" + std::to_string(c.slices);
    const std::string range = shortest(c.c_min) + ":" + shortest(c.c_max);
    std::vector<std::string> volume = c.view;
    volume.insert(volume.end(), {"--volume", lattice, "--c", range, "--exponent-type", c.type});
    for (const char *threads : {"1", "5"}) {
        std::vector<std::string> args = volume;
        args.insert(args.end(), {"--threads", threads, std::string("v") + threads + ".npy"});
        render(args, dir.path());
    }
    const npy_array whole = read_npy(dir.path() / "v1.npy");
    EXPECT_EQ(read_file(dir.path() / "v5.npy"), read_file(dir.path() / "v1.npy"))
        << "the values do not depend on the threads";
    const bool single = std::string(c.type) == "float32";
    const std::size_t slice_bytes = static_cast<std::size_t>(c.columns) * c.rows * (single ? 4 : 8);
    ASSERT_EQ(whole.values.size(), slice_bytes * c.slices);
    for (const int k : {0, c.slices / 2, c.slices - 1}) {
        const double at = slice_c(c.c_min, c.c_max, c.slices, k);
        std::vector<std::string> image = c.view;
        image.insert(image.end(),
                     {"--size", std::to_string(c.columns) + "x" + std::to_string(c.rows), "--c",
                      shortest(at), "--threads", "1", "--exponents", "e.npy", "i.png"});
        render(image, dir.path());
        const std::string exponents = read_npy(dir.path() / "e.npy").values;
        EXPECT_TRUE(whole.values.substr(k * slice_bytes, slice_bytes) ==
                    (single ? narrowed(exponents) : exponents))
            << "slice " << k << " at c = " << shortest(at);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, VolumeSlices,
    testing::Values(slice_case{"bcaba_float64",
                               {"--sequence", "BCABA", "--iterations", "64"},
                               37,
                               23,
                               9,
                               2.0,
                               4.0,
                               "float64"},
                    slice_case{
                        "abbbca_float32_warm_up",
                        {"--sequence", "abbbca", "--warm-up", "20", "--a", "3:3.9", "--b", "2.5:4"},
                        41,
                        19,
                        7,
                        3.2,
                        3.9,
                        "float32"},
                    // c from 0 clamped to the floor of rates, and past 8 to 8, as b's ends are; a
                    // row wider than a chunk of rows, so that chunks hold one row each.
                    slice_case{"clamped_ends",
                               {"--sequence", "CAB", "--iterations", "8"},
                               4100,
                               3,
                               5,
                               0.0,
                               9.5,
                               "float64"},
                    // A view without C: every slice is the same image.
                    slice_case{"no_c", {"--sequence", "AB"}, 16, 16, 3, 2.0, 4.0, "float64"}));

// The header names the type and the shape (slices, rows, columns); the values follow it.
TEST(VolumeArray, HeaderHoldsTheShapeAndTheType) {
    scratch_directory dir;
    for (const char *type : {"float32", "float64"}) {
        render({"--volume", "13x7x5", "--c", "2:4", "--sequence", "ABC", "--exponent-type", type,
                "v.npy"},
               dir.path());
        const npy_array array = read_npy(dir.path() / "v.npy");
        const bool single = std::string(type) == "float32";
        EXPECT_EQ(array.dictionary, std::string("{'descr': '") + (single ? "<f4" : "<f8") +
                                        "', 'fortran_order': False, 'shape': (5, 7, 13), }");
        EXPECT_EQ(array.values.size(), 13u * 7 * 5 * (single ? 4 : 8));
    }
    render({"--volume", "3x2x2", "--c", "2:4", "v.npy", "--exponent-type", "float64"}, dir.path());
    EXPECT_EQ(read_npy(dir.path() / "v.npy").dictionary,
              "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 2, 3), }")
        << "the default type is float32 only where none is given";
}

// Bands of slices, in any order and rendered on any threads, stitch to the one-run array.
TEST(VolumeArray, StitchedBandsAreTheOneRunArray) {
    scratch_directory dir;
    const std::vector<std::string> view = {"--volume",   "29x17x11", "--c",          "2.5:3.9",
                                           "--sequence", "AABCB",    "--iterations", "32"};
    for (const char *type : {"float32", "float64"}) {
        std::vector<std::string> one = view;
        one.insert(one.end(), {"--exponent-type", type, "--threads", "3", "one.npy"});
        render(one, dir.path());
        for (const int count : {2, 4, 11}) {
            std::vector<std::string> stitch = {"--stitch", "stitched.npy"};
            for (int i = count - 1; i >= 0; --i) {
                const std::string band = "band-" + std::to_string(i) + ".npy";
                std::vector<std::string> args = view;
                // Bands rendered on different thread counts are bands of one volume.
                args.insert(args.end(),
                            {"--exponent-type", type, "--threads", std::to_string(1 + i % 4),
                             "--band", std::to_string(i) + "/" + std::to_string(count), band});
                render(args, dir.path());
                stitch.push_back(band);
            }
            render(stitch, dir.path());
            EXPECT_EQ(read_file(dir.path() / "stitched.npy"), read_file(dir.path() / "one.npy"))
                << type << ", " << count << " bands";
            for (const std::string &entry : dir.entries()) {
                if (entry.starts_with("band-")) fs::remove(dir.path() / entry);
            }
        }
    }
}

// Bands that do not make one volume are refused in one line, and no OUTPUT is written.
TEST(VolumeArray, StitchRefusesBandsThatDoNotMakeOneVolume) {
    scratch_directory dir;
    const std::vector<std::string> view = {"--volume", "8x6x6", "--c", "2:4", "--sequence", "ABC"};
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> args = view;
        args.insert(args.end(),
                    {"--band", std::to_string(i) + "/3", "b" + std::to_string(i) + ".npy"});
        render(args, dir.path());
    }
    std::vector<std::string> other = view;
    other.insert(other.end(), {"--c", "2:3.5", "--band", "2/3", "other-c.npy"});
    render(other, dir.path());
    std::vector<std::string> doubles = view;
    doubles.insert(doubles.end(), {"--exponent-type", "float64", "--band", "2/3", "f8.npy"});
    render(doubles, dir.path());
    render({"--volume", "8x6x6", "--c", "2:4", "--sequence", "ABC", "whole.npy"}, dir.path());
    const std::string band = read_file(dir.path() / "b2.npy");
    std::ofstream(dir.path() / "short.npy") << band.substr(0, band.size() - 1);
    std::ofstream(dir.path() / "long.npy") << band << 'x';

    const std::vector<std::vector<std::string>> cases = {
        {"b0.npy", "b1.npy"},
        {"b0.npy", "b1.npy", "b1.npy", "b2.npy"},
        {"b0.npy", "b1.npy", "other-c.npy"},
        {"b0.npy", "b1.npy", "f8.npy"},
        {"b0.npy", "b1.npy", "short.npy"},
        {"b0.npy", "b1.npy", "long.npy"},
        {"whole.npy"},
        {"b0.npy", "missing.npy", "b2.npy"},
    };
    for (const std::vector<std::string> &bands : cases) {
        std::vector<std::string> args = {"--stitch", "out.npy"};
        args.insert(args.end(), bands.begin(), bands.end());
        const kestrova_test::run_result r = run_render(args, dir.path());
        const std::string name = ::testing::PrintToString(bands);
        EXPECT_EQ(r.status, 2) << name << ": " << r.err;
        EXPECT_TRUE(one_line(r.err)) << name << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "out.npy")) << name;
    }
}

// A band that is a pipe is read once, its header kept from its check.
TEST(VolumeArray, StitchReadsBandsFromPipes) {
    scratch_directory dir;
    const std::vector<std::string> view = {"--volume", "9x5x4", "--c", "2:4", "--sequence", "CBA"};
    std::vector<std::string> one = view;
    one.push_back("one.npy");
    render(one, dir.path());
    for (int i = 0; i < 2; ++i) {
        std::vector<std::string> args = view;
        args.insert(args.end(),
                    {"--band", std::to_string(i) + "/2", "b" + std::to_string(i) + ".npy"});
        render(args, dir.path());
    }
    kestrova_test::launch_options launch;
    launch.args = {"/bin/bash", "-c",
                   std::string("exec '") + KESTROVA_RENDER_PATH +
                       "' --stitch - b0.npy <(cat b1.npy) > piped.npy"};
    launch.directory = dir.path().string();
    const kestrova_test::run_result r = kestrova_test::run(launch, render_bound);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path() / "piped.npy"), read_file(dir.path() / "one.npy"));
}

// Bad input gets one line and its status, and leaves no file behind.
TEST(VolumeArray, RefusesBadInputInOneLineWritingNothing) {
    scratch_directory dir;
    struct bad_case {
        std::vector<std::string> args;
        int status;
    };
    const std::vector<bad_case> cases = {
        {{"--volume", "8x8x0", "--c", "2:4", "v.npy"}, 2},
        {{"--volume", "8x8x65537", "--c", "2:4", "v.npy"}, 2},
        {{"--volume", "8x8", "--c", "2:4", "v.npy"}, 2},
        {{"--volume", "8x8x8", "--c", "4:2", "v.npy"}, 2},
        {{"--volume", "8x8x8", "--c", "3", "v.npy"}, 2},
        {{"--volume", "8x8x8", "v.npy"}, 2},
        {{"--c", "2:4", "v.png"}, 2},
        {{"--exponent-type", "float64", "v.png"}, 2},
        {{"--volume", "8x8x8", "--c", "2:4", "--exponent-type", "float16", "v.npy"}, 2},
        {{"--volume", "8x8x8", "--c", "2:4", "--supersample", "2", "v.npy"}, 2},
        {{"--volume", "8x8x8", "--c", "2:4", "--exponents", "e.npy", "v.npy"}, 2},
        {{"--volume", "8x8x8", "--c", "2:4", "--frames", "2", "--c-to", "3", "v%d.npy"}, 2},
        {{"--volume", "8x8x8", "--c", "2:4", "--format", "png", "v.npy"}, 2},
        {{"--volume", "8x8x8", "--c", "2:4", "v.png"}, 2},
        {{"--volume", "8x8x8", "--c", "2:4", "--band", "9/9", "v.npy"}, 2},
        {{"--volume", "8x8x3", "--c", "2:4", "--band", "0/4", "v.npy"}, 2},
        {{"--c-to", "3", "v.png"}, 2},
        {{"--frames", "3", "v%d.png"}, 2},
        // 2^48 values: no disk holds them, which is found before anything is rendered.
        {{"--volume", "65536x65536x65536", "--c", "2:4", "v.npy"}, 1},
    };
    for (const bad_case &c : cases) {
        const kestrova_test::run_result r = run_render(c.args, dir.path());
        const std::string name = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.status) << name << ": " << r.err;
        EXPECT_TRUE(one_line(r.err)) << name << ": " << r.err;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << name;
    }
}

// A film through c: frame i of F at c + i / (F - 1) x (C - c), the last at C itself, each the
// 2-D render at its c; the region moves only where --to is given.
TEST(SliceFilm, FramesAreTheRendersAtTheirC) {
    scratch_directory dir;
    const std::vector<std::string> view = {"--size", "31x23",     "--sequence",
                                           "BCABA",  "--threads", "2"};
    const double from = 2.25;
    const double to = 3.8;
    const int frames = 4;
    std::vector<std::string> film = view;
    film.insert(film.end(), {"--c", shortest(from), "--frames", std::to_string(frames), "--c-to",
                             shortest(to), "--exponents", "f-%d.npy", "f-%d.png"});
    render(film, dir.path());
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / (frames - 1);
        const double c = i == frames - 1 ? to : from + t * (to - from);
        std::vector<std::string> image = view;
        image.insert(image.end(), {"--c", shortest(c), "--exponents", "e.npy", "i.png"});
        render(image, dir.path());
        const std::string frame = "f-" + std::to_string(i);
        EXPECT_EQ(read_file(dir.path() / (frame + ".png")), read_file(dir.path() / "i.png"))
            << "frame " << i << " at c = " << shortest(c);
        EXPECT_EQ(read_file(dir.path() / (frame + ".npy")), read_file(dir.path() / "e.npy"))
            << "frame " << i;
    }
    // With --to as well, the region and c move together: the last frame has both.
    std::vector<std::string> both = view;
    both.insert(both.end(), {"--frames", "3", "--to", "3:3.5,3:3.5", "--c-to", "2", "--frame", "2",
                             "g-%d.png"});
    render(both, dir.path());
    std::vector<std::string> last = view;
    last.insert(last.end(), {"--a", "3:3.5", "--b", "3:3.5", "--c", "2", "last.png"});
    render(last, dir.path());
    EXPECT_EQ(read_file(dir.path() / "g-2.png"), read_file(dir.path() / "last.png"));
}

}  // namespace
