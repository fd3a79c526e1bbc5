// Tests of kestrova-render's large renders: memory that does not grow with the image, smooth
// images, bands that stitch, films, exponents and stopping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/lyap_arithmetic.h"
#include "tests/tools/decoded_image.h"
#include "tests/tools/render_process.h"
#include "tools/png_text.h"

// POSIX leaves it to the program to declare this; posix_spawn gets it so that the child inherits
// the test's environment.
extern char **environ;

namespace {

namespace fs = std::filesystem;

// The text of the chunk `keyword` of the PNG at `file`, or "(none)".
std::string chunk(const fs::path &file, const std::string &keyword) {
    // The first entry with the keyword wins.
    for (const auto &[key, value] : read_png_text(file.string()).text) {
        if (key == keyword) {
            return value;
        }
    }
    return "(none)";
}

// Runs kestrova-render and expects it to succeed.
void render(const std::vector<std::string> &args, const fs::path &directory) {
    const kestrova_test::run_result r = run_render(args, directory);
    // An ASSERT returns from this helper only: the test that called it goes on, with the failure
    // recorded.
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(args) << ": " << r.err;
}

// True when the first newline is also the last character: "a\n" passes, "a" and "a\nb\n" do not.
// The check for empty text is needed because size() - 1 would wrap round to npos there, the very
// value that find returns.
bool one_line(const std::string &text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

// Runs kestrova-render with `args` in `directory` to its end and returns its peak resident
// memory in KiB, or -1 if it did not exit with status 0.
long peak_memory_kib(const std::vector<std::string> &args, const fs::path &directory) {
    std::vector<std::string> words = {KESTROVA_RENDER_PATH, "--quiet"};
    words.insert(words.end(), args.begin(), args.end());
    // The pointers lead into the strings of `words`, so that vector must be complete before this
    // loop and must outlive the spawn. The array ends in a null pointer, as exec requires.
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child alone changes directory, before it starts the program; relative output names land
    // in `directory` while the test process stays where it is.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
    // largest of all children waited for so far, and a small run after a large one would seem as
    // large.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    // Linux counts ru_maxrss in KiB, so no conversion is needed.
    return usage.ru_maxrss;
}

TEST(LargeRender, MemoryDoesNotGrowWithTheImage) {
    // The tall image's colours alone are 48 MiB and its slots 16 MiB; a render that held either
    // would grow by far more than the bound.
    scratch_directory dir;
    // Both heights run with the same iterations and threads, so that only the number of rows can
    // account for a difference in memory.
    const std::vector<std::string> view = {"--iterations", "2", "--threads", "2"};
    auto peak = [&](const std::string &size, const std::string &output) {
        std::vector<std::string> args = view;
        args.insert(args.end(), {"--size", size, output});
        return peak_memory_kib(args, dir.path());
    };
    const long short_image = peak("256x4096", "short.png");
    const long tall_image = peak("256x65536", "tall.png");
    // A failed run gives -1. Without these two checks a failed tall render would make the
    // difference below negative, and the bound would hold for nothing.
    ASSERT_GT(short_image, 0);
    ASSERT_GT(tall_image, 0);
    // The bound is 4 MiB for 16 times the rows. The 61440 rows more are 15 MiB of slots or 45 MiB
    // of colours, so holding either would break it.
    EXPECT_LT(tall_image - short_image, 4 * 1024)
        << "256x4096: " << short_image << " KiB, 256x65536: " << tall_image << " KiB";
    const long exponents = peak_memory_kib({"--iterations", "2", "--threads", "2", "--size",
                                            "256x65536", "--exponents", "tall.npy", "tall.png"},
                                           dir.path());
    EXPECT_LT(exponents - short_image, 4 * 1024) << "with --exponents: " << exponents << " KiB";
    // The file is a header of 128 bytes and one double of 8 bytes a pixel. The values come to 128
    // MiB, far more than the bound above would let the render hold.
    EXPECT_EQ(fs::file_size(dir.path() / "tall.npy"), 128u + 256u * 65536u * 8u);
    // Coloured, each row's exponents are held too, and three rows about the one painted.
    const std::vector<std::string> coloured = {"--iterations",    "2",
                                               "--threads",       "2",
                                               "--order-colours", "#000000,#ffffff",
                                               "--chaos-colours", "#000000,#ff0000",
                                               "--relief",        "315,45,1"};
    auto coloured_peak = [&](const std::string &size, const std::string &output) {
        std::vector<std::string> args = coloured;
        args.insert(args.end(), {"--size", size, output});
        return peak_memory_kib(args, dir.path());
    };
    const long short_coloured = coloured_peak("256x4096", "short.png");
    const long tall_coloured = coloured_peak("256x65536", "tall.png");
    ASSERT_GT(short_coloured, 0);
    EXPECT_LT(tall_coloured - short_coloured, 4 * 1024)
        << "coloured, 256x4096: " << short_coloured << " KiB, 256x65536: " << tall_coloured
        << " KiB";
}

// The box filter of the K times larger image, written here as the sRGB standard gives it.
double to_linear(int value) {
    // The curve has a straight piece near black: 10 / 255 is 0.0392 and is divided by 12.92, while
    // 11 / 255 is 0.0431 and takes the power.
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The inverse of to_linear, rounded to the nearest byte. Half the light of white, 0.5, gives
// 0.7354 and so 188, where averaging the bytes 0 and 255 themselves would give 128; the test can
// therefore tell the two ways of averaging apart.
int to_srgb(double light) {
    const double v = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
    return static_cast<int>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

TEST(LargeRender, SupersampledPixelsAreTheBoxFilterOfTheLargerRender) {
    scratch_directory dir;
    const std::vector<std::string> view = {"--a",          "3.4:4", "--b",       "2.5:3.4",
                                           "--iterations", "64",    "--palette", "2",
                                           "--contrast",   "300",   "--threads", "3"};
    for (const int k : {2, 3}) {
        for (const bool slots : {false, true}) {
            std::vector<std::string> small = view;
            std::vector<std::string> large = view;
            // The small image is asked for at its final size and the large one at K times that
            // without --supersample: for K = 3, 7x5 against 21x15, so each small pixel has a block
            // of 3x3 large ones.
            small.insert(small.end(), {"--size", "7x5", "--supersample", std::to_string(k)});
            large.insert(large.end(),
                         {"--size", std::to_string(7 * k) + "x" + std::to_string(5 * k)});
            if (slots) {
                small.push_back("--slots");
                large.push_back("--slots");
            }
            small.push_back("small.png");
            large.push_back("large.png");
            render(small, dir.path());
            render(large, dir.path());
            const int channels = slots ? 1 : 3;
            const decoded_image s = decode_png(read_file(dir.path() / "small.png"), channels);
            const decoded_image l = decode_png(read_file(dir.path() / "large.png"), channels);
            ASSERT_EQ(s.width, 7);
            ASSERT_EQ(s.height, 5);
            ASSERT_EQ(l.width, 7 * k);
            int mismatches = 0;
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 7; ++x) {
                    for (int channel = 0; channel < channels; ++channel) {
                        double sum = 0.0;
                        for (int j = 0; j < k; ++j) {
                            for (int i = 0; i < k; ++i) {
                                // The block of pixel (x, y) starts at (x * k, y * k): for K = 3
                                // the last pixel, (6, 4), takes columns 18 to 20 and rows 12 to
                                // 14.
                                const int v = l.at(x * k + i, y * k + j, channel);
                                // Slots are averaged as the plain numbers they are, colours as
                                // light, since sRGB bytes are not proportional to light.
                                sum += slots ? v : to_linear(v);
                            }
                        }
                        const double mean = sum / (k * k);
                        // lround takes halves away from zero: slots 10, 11, 10 and 11 have the
                        // mean 10.5 and must give 11.
                        const int expected =
                            slots ? static_cast<int>(std::lround(mean)) : to_srgb(mean);
                        // The comparison adds 0 or 1, so that a wrong image is reported once with
                        // its count and not once for each pixel and channel.
                        mismatches += s.at(x, y, channel) != expected;
                    }
                }
            }
            EXPECT_EQ(mismatches, 0) << "K = " << k << (slots ? ", slots" : ", colours");
            // The image keeps K, so that --from renders it again.
            EXPECT_EQ(chunk(dir.path() / "small.png", "Kestrova supersample"), std::to_string(k));
            render({"--from", "small.png", "again.png"}, dir.path());
            EXPECT_EQ(read_file(dir.path() / "again.png"), read_file(dir.path() / "small.png"));
        }
    }
}

// Renders `bands` bands of a view, stitches them given last band first, and expects the
// stitched image to be the one-run image byte for byte.
void expect_stitched_like_one_run(const std::vector<std::string> &view, int bands,
                                  const fs::path &directory) {
    // Leaves whole.png, stitched.png and the files band-0.png onwards in `directory`;
    // BandsFromPipesStitchAsFilesDo goes on to use the bands and whole.png after its call, so
    // their names matter beyond this function.
    std::vector<std::string> one_run = view;
    one_run.push_back("whole.png");
    render(one_run, directory);
    std::vector<std::string> stitch = {"--stitch", "stitched.png"};
    // Counting down gives the stitch its bands in reverse, so the right image can come only from
    // the place each band keeps, not from the order of the arguments.
    for (int i = bands - 1; i >= 0; --i) {
        const std::string name = "band-" + std::to_string(i) + ".png";
        std::vector<std::string> band = view;
        band.insert(band.end(), {"--band", std::to_string(i) + "/" + std::to_string(bands), name});
        render(band, directory);
        stitch.push_back(name);
    }
    render(stitch, directory);
    EXPECT_EQ(read_file(directory / "stitched.png"), read_file(directory / "whole.png"))
        << ::testing::PrintToString(view) << ", " << bands << " bands";
}

TEST(LargeRender, BandsStitchToTheOneRunImage) {
    // `view` has no output name and no --band: expect_stitched_like_one_run appends both, and an
    // output name in it would come before them.
    struct stitch_case {
        std::vector<std::string> view;
        int bands;
    };
    // Band i of n starts at row i * height / n, rounded down, so bands need not be equal: 23 rows
    // in 3 bands are 7, 8 and 8. Where segments matter, 128 rows in 4 bands are 32 each, four
    // whole segments of 8, while 60 rows in 3 bands put the start of band 1 at row 20, halfway
    // into the segment of rows 16 to 23.
    const stitch_case cases[] = {
        {{"--size", "37x23", "--threads", "1"}, 1},
        {{"--size", "37x23", "--threads", "2"}, 3},
        // One row a band, more workers than a band has rows.
        {{"--size", "37x23", "--threads", "5"}, 23},
        {{"--size", "40x30", "--threads", "7", "--slots", "--a", "3:4"}, 4},
        {{"--size", "21x16", "--threads", "3", "--supersample", "2", "--palette", "3"}, 5},
        // Segments of 8 rows, 4 a band: the middle two of each band are copied, in palette,
        // grey and RGB images.
        {{"--size", "4096x128", "--threads", "3"}, 4},
        {{"--size", "4096x128", "--threads", "3", "--slots", "--a", "3:4"}, 4},
        {{"--size", "3000x100", "--threads", "3", "--supersample", "2", "--palette", "3"}, 2},
        // Bands that start inside a segment, and a band of one segment, a short one: compressed
        // again.
        {{"--size", "4096x60", "--threads", "3"}, 3},
        {{"--size", "4096x40", "--threads", "3"}, 5},
    };
    for (const stitch_case &c : cases) {
        // The cases write the same file names, so each gets a directory of its own and cannot pass
        // on what an earlier one left.
        scratch_directory dir;
        expect_stitched_like_one_run(c.view, c.bands, dir.path());
    }
    // A colouring whose relief reads each band's rows beyond it, and whose equalise reads a
    // lattice of its own: one row a band, bands of one and two rows, and the supersampled rows.
    const std::vector<std::string> colouring = {"--a",
                                                "3.4:4",
                                                "--b",
                                                "2.5:3.4",
                                                "--iterations",
                                                "64",
                                                "--contrast",
                                                "300",
                                                "--order-colours",
                                                "#ffff00@0,#804000@0.3,#000000@1",
                                                "--chaos-colours",
                                                "#000020,#2040ff,#ffffff",
                                                "--relief",
                                                "300,35,0.8"};
    // Nine rows in 9 bands are one each. In 5 bands the starts are 0, 1, 3, 5 and 7, one row and
    // then four times two. Twelve rows in 4 bands are three each, which --supersample 2 renders as
    // six.
    const stitch_case coloured[] = {
        {{"--size", "31x9", "--threads", "2"}, 9},
        {{"--size", "31x9", "--threads", "3", "--mapping", "equalise"}, 5},
        {{"--size", "17x12", "--threads", "2", "--mapping", "exp", "--cycles", "3", "--supersample",
          "2"},
         4},
    };
    for (const stitch_case &c : coloured) {
        scratch_directory dir;
        std::vector<std::string> view = colouring;
        view.insert(view.end(), c.view.begin(), c.view.end());
        expect_stitched_like_one_run(view, c.bands, dir.path());
    }
}

TEST(LargeRender, BandsKeepTheirPlaceAndRenderAgainFromIt) {
    scratch_directory dir;
    render({"--size", "10x7", "--band", "1/3", "band.png"}, dir.path());
    EXPECT_EQ(chunk(dir.path() / "band.png", "Kestrova band"), "1/3");
    // The size kept is the whole image's, not the band's own 10x2: a band's place means nothing
    // without the full height, and --from needs both to find the same rows again.
    EXPECT_EQ(chunk(dir.path() / "band.png", "Kestrova size"), "10x7");
    // Rows 2 to 3 of 7: band 1 of 3 starts at 7 / 3 and ends at 14 / 3.
    EXPECT_EQ(decode_png(read_file(dir.path() / "band.png"), 3).height, 2);
    render({"--from", "band.png", "again.png"}, dir.path());
    EXPECT_EQ(read_file(dir.path() / "again.png"), read_file(dir.path() / "band.png"));
    // A whole image keeps no band.
    render({"--size", "10x7", "whole.png"}, dir.path());
    EXPECT_EQ(chunk(dir.path() / "whole.png", "Kestrova band"), "(none)");
}

TEST(LargeRender, BadBandsAreRefusedWithOneLineAndNoOutput) {
    scratch_directory dir;
    const std::vector<std::string> view = {"--size", "12x9", "--threads", "2"};
    // The extra options follow those of the view, and the last of a repeated option holds:
    // other-threads.png gets --threads 2 and then 3, and the refusal below expects it to say 3.
    auto band = [&](const std::string &place, const std::string &name,
                    std::vector<std::string> extra = {}) {
        std::vector<std::string> args = view;
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--band", place, name});
        render(args, dir.path());
    };
    band("0/3", "a0.png");
    band("1/3", "a1.png");
    band("2/3", "a2.png");
    // These four all claim the place of a1.png, band 1 of 3, but differ from it in their settings,
    // so that a set with one of them is complete and can be refused only for the difference.
    band("1/3", "other-view.png", {"--morph", "1.1"});
    band("1/3", "other-threads.png", {"--threads", "3"});
    band("1/3", "other-region.png", {"--a", "2:3", "--b", "2:3.5"});
    band("1/3", "slots.png", {"--slots"});
    band("1/2", "of-two.png");
    const std::vector<std::string> gradients = {"--order-colours", "#000000,#ffffff",
                                                "--chaos-colours", "#000080,#ffff00"};
    band("1/3", "coloured.png", gradients);
    // Band 0 of 1 covers all rows and is a full set by itself. The stitch into out.pgm below thus
    // cannot be refused for want of a band.
    band("0/1", "coloured-whole.png", gradients);
    render({"--size", "12x9", "--threads", "2", "whole.png"}, dir.path());
    {
        // Half the bytes of a band keep the PNG signature but end too soon, which is to be called
        // damaged; the text file has no signature at all, which is to be called no PNG image. The
        // two refusals must stay distinct.
        std::FILE *damaged = std::fopen((dir.path() / "damaged.png").c_str(), "wb");
        const std::string bytes = read_file(dir.path() / "a1.png");
        std::fwrite(bytes.data(), 1, bytes.size() / 2, damaged);
        std::fclose(damaged);
        std::FILE *text = std::fopen((dir.path() / "text.png").c_str(), "wb");
        std::fputs("not an image\n", text);
        std::fclose(text);
    }
    // `says` is a part of the message, searched for anywhere in it; where file names matter to the
    // case, they are written into it.
    struct refusal {
        std::vector<std::string> bands;
        std::string says;
    };
    // The image given first sets what the others are held against: other-view.png is told against
    // a0.png. So with whole.png first, which keeps no band, the one called "a band of 3 bands" is
    // a0.png.
    const refusal cases[] = {
        {{"a0.png", "a2.png"}, "band 1 of 3 is missing"},
        {{"a1.png", "a2.png"}, "band 0 of 3 is missing"},
        {{"a0.png", "a1.png"}, "band 2 of 3 is missing"},
        {{"a0.png", "a1.png", "a1.png", "a2.png"}, "are both band 1 of 3"},
        {{"a0.png", "other-view.png", "a2.png"},
         "'other-view.png' is not a band of the view of 'a0.png': its --morph is '1.1', not '1'"},
        {{"a0.png", "other-threads.png", "a2.png"}, ": its --threads is '3', not '2'"},
        {{"a0.png", "other-region.png", "a2.png"},
         ": its --a is '2:3', not '2:4', and its --b is '2:3.5', not '2:4'"},
        {{"a0.png", "slots.png", "a2.png"}, ": it has --slots, not --colours"},
        {{"a0.png", "coloured.png", "a2.png"},
         ": its --order-colours is '#000000,#ffffff', not 'none', and its --chaos-colours is "
         "'#000080,#ffff00', not 'none'"},
        {{"a0.png", "a1.png", "of-two.png"}, "is a band of 2 bands"},
        {{"a0.png", "damaged.png", "a2.png"}, "damaged"},
        {{"a0.png", "text.png", "a2.png"}, "is not a PNG image"},
        {{"a0.png", "missing.png", "a2.png"}, "cannot read"},
        {{"whole.png", "a0.png"}, "is a band of 3 bands"},
    };
    for (const refusal &c : cases) {
        std::vector<std::string> args = {"--stitch", "out.png"};
        args.insert(args.end(), c.bands.begin(), c.bands.end());
        const kestrova_test::run_result r = run_render(args, dir.path());
        const std::string line = ::testing::PrintToString(c.bands);
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << line << ": " << r.err;
        EXPECT_TRUE(one_line(r.err)) << line << ": " << r.err;
        // The cases share one directory because they share the bands above; out.png is looked for
        // after each, so the case that left it is the one named.
        EXPECT_FALSE(fs::exists(dir.path() / "out.png")) << line;
    }
    // Bands count from 0, so 3/3 is one past the last. In 10 bands of 9 rows, band 0 would run
    // from row 0 to 9 / 10, which is row 0 again: a band with no rows.
    const std::vector<std::string> bad_arguments[] = {
        {"--stitch", "out.png"},
        {"--size", "12x9", "--stitch", "out.png", "a0.png"},
        {"--stitch", "out.pgm", "--format", "pgm", "--band", "0/1", "a0.png"},
        {"--stitch", "out.pgm", "coloured-whole.png"},
        {"--size", "12x9", "--band", "3/3", "out.png"},
        {"--size", "12x9", "--band", "0/10", "out.png"},
        {"--size", "12x9", "--band", "0/2", "out.pgm"},
    };
    for (const std::vector<std::string> &args : bad_arguments) {
        const kestrova_test::run_result r = run_render(args, dir.path());
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_TRUE(one_line(r.err)) << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "out.png"));
        // Some of these name a PNG and some a PGM as output, so both names are checked after each.
        EXPECT_FALSE(fs::exists(dir.path() / "out.pgm"));
    }
}

// Bands through pipes, as bash's <(...) gives them, each read once: stitched among files as
// files are, and refused as files are when one is cut short.
TEST(LargeRender, BandsFromPipesStitchAsFilesDo) {
    // The <(...) of these commands is bash's own syntax, which a plain sh need not know, so the
    // test cannot fall back on another shell.
    if (!kestrova_test::on_path("bash")) {
        GTEST_SKIP() << "bash is not installed";
    }
    scratch_directory dir;
    const std::vector<std::string> view = {"--size", "37x23", "--threads", "2"};
    // Besides its own check, this call makes the three bands that the commands below read and the
    // whole.png that they are compared with.
    expect_stitched_like_one_run(view, 3, dir.path());
    // A PNG ends in an IEND chunk of 12 bytes, so taking 30 off removes that chunk and bites into
    // what stands before it.
    const std::string cut = std::to_string(read_file(dir.path() / "band-1.png").size() - 30);
    struct piped_case {
        std::string bands;
        int status;
        std::string says;
    };
    const piped_case cases[] = {
        {"<(cat band-2.png) band-1.png <(cat band-0.png)", 0, ""},
        {"<(cat band-0.png) <(cat band-1.png) <(cat band-2.png)", 0, ""},
        {"band-0.png <(head -c " + cut + " band-1.png) band-2.png", 2,
         "is a damaged PNG image (the file ends too soon)\n"},
    };
    for (const piped_case &c : cases) {
        kestrova_test::launch_options stitch;
        // With -c, bash takes the next argument as $0, so the renderer's path needs no quoting
        // inside the script. exec puts the renderer in bash's place, and the status and messages
        // seen are its own.
        stitch.args = {"bash", "-c", "exec \"$0\" --stitch piped.png " + c.bands,
                       KESTROVA_RENDER_PATH};
        stitch.directory = dir.path().string();
        const kestrova_test::run_result r = kestrova_test::run(stitch, render_bound);
        EXPECT_EQ(r.status, c.status) << c.bands << ": " << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "") << c.bands;
            EXPECT_EQ(read_file(dir.path() / "piped.png"), read_file(dir.path() / "whole.png"))
                << c.bands;
        } else {
            // Only the end of the message is compared: the name before it is that of a pipe, such
            // as /dev/fd/63, which bash chooses.
            EXPECT_TRUE(r.err.ends_with(c.says)) << c.bands << ": " << r.err;
            EXPECT_TRUE(one_line(r.err)) << r.err;
            EXPECT_FALSE(fs::exists(dir.path() / "piped.png")) << c.bands;
        }
        // A piped.png left from a case that succeeds would make the last case, which expects none,
        // fail, and could hide that a later stitch wrote nothing.
        fs::remove(dir.path() / "piped.png");
    }
}

TEST(LargeRender, AFilmIsItsFramesRenderedAlone) {
    scratch_directory dir;
    const std::vector<std::string> film = {"--size",   "24x18", "--threads", "2",
                                           "--frames", "3",     "--to",      "3.5:3.7,3:3.1"};
    std::vector<std::string> all = film;
    all.push_back("film-%05d.png");
    render(all, dir.path());
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> one = film;
        // The same film with --frame gives one frame under a pattern of its own, alone-0.png for
        // frame 0, so that it does not write over film-00000.png.
        one.insert(one.end(), {"--frame", std::to_string(i), "alone-%d.png"});
        render(one, dir.path());
        const std::string frame = "film-0000" + std::to_string(i) + ".png";
        ASSERT_TRUE(fs::exists(dir.path() / frame)) << frame;
        EXPECT_EQ(read_file(dir.path() / frame),
                  read_file(dir.path() / ("alone-" + std::to_string(i) + ".png")))
            << frame;
    }
    // The first frame is the view, the last the target; between them the centre moves by the
    // mean and the size by the geometric mean.
    EXPECT_EQ(chunk(dir.path() / "film-00000.png", "Kestrova a"), "2:4");
    EXPECT_EQ(chunk(dir.path() / "film-00002.png", "Kestrova a"), "3.5:3.7");
    EXPECT_EQ(chunk(dir.path() / "film-00002.png", "Kestrova b"), "3:3.1");
    const std::string middle = chunk(dir.path() / "film-00001.png", "Kestrova a");
    // The chunk reads "low:high". strtod stops at the colon for the first number, and the second
    // is read from the character after it.
    const double low = std::strtod(middle.c_str(), nullptr);
    const double high = std::strtod(middle.substr(middle.find(':') + 1).c_str(), nullptr);
    // Frame 1 of 3 is halfway: the centre is between 3 and 3.6, at 3.3, and the size between 2 and
    // 0.2 is the root of 0.4, about 0.632. The range is thus about 2.984 to 3.616.
    EXPECT_NEAR((low + high) / 2, (3.0 + 3.6) / 2, 1e-12) << middle;
    EXPECT_NEAR(high - low, std::sqrt(2.0 * 0.2), 1e-12) << middle;
    // Three frames of the film and three rendered alone: a temporary file left by any of the runs
    // would raise the count.
    EXPECT_EQ(dir.entries().size(), 6u);

    // Coloured, each frame is coloured as its view alone, equalise by that view's own lattice.
    scratch_directory coloured_dir;
    std::vector<std::string> coloured = film;
    coloured.insert(coloured.end(), {"--colouring", "Ember", "--relief", "30,40,0.6"});
    std::vector<std::string> coloured_all = coloured;
    coloured_all.push_back("film-%d.png");
    render(coloured_all, coloured_dir.path());
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> one = coloured;
        one.insert(one.end(), {"--frame", std::to_string(i), "alone-%d.png"});
        render(one, coloured_dir.path());
        const std::string frame = "film-" + std::to_string(i) + ".png";
        EXPECT_EQ(read_file(coloured_dir.path() / frame),
                  read_file(coloured_dir.path() / ("alone-" + std::to_string(i) + ".png")))
            << frame;
        // No option here names a mapping. Without this check the comparison could pass with some
        // other mapping, and the lattice of each view would go untried.
        EXPECT_EQ(chunk(coloured_dir.path() / frame, "Kestrova mapping"), "equalise") << frame;
    }
}

// A film with a frame no image can keep is refused before its first frame is written; a frame
// alone of it that can be kept is rendered, and reads back.
TEST(LargeRender, AFilmBeyondTheDoublesIsRefusedUpFront) {
    scratch_directory dir;
    // The width of this view, 2e308, is beyond the largest double, about 1.8e308, so the frame
    // between has no size that can be computed. The ends of the view themselves are still doubles.
    const std::vector<std::string> film = {"--size",   "8x6", "--a",  "-1e308:1e308",
                                           "--frames", "3",   "--to", "2:4,2:4"};
    std::vector<std::string> all = film;
    all.push_back("film-%d.png");
    const kestrova_test::run_result r = run_render(all, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("kestrova-render: --frames: frame 1 would have a from "))
        << r.err;
    EXPECT_TRUE(one_line(r.err)) << r.err;
    // Frame 0 could have been rendered; that even it is absent shows that the whole film was
    // checked before anything was written.
    EXPECT_TRUE(dir.entries().empty());
    // Frame 0 is the view and frame 2 the target, both taken as given and not computed, so each
    // can be kept although frame 1 between them cannot.
    for (const char *frame : {"0", "2"}) {
        std::vector<std::string> one = film;
        one.insert(one.end(), {"--frame", frame, "alone-%d.png"});
        render(one, dir.path());
        render({"--from", std::string("alone-") + frame + ".png", "again.png"}, dir.path());
    }
}

// A film of short frames shows one progress line on a terminal, on its own clock, and takes it
// off at the end; with --quiet, or when standard error is a file, it shows nothing. The film is
// held at its second frame, a FIFO that the test opens only after the second the line waits for.
TEST(LargeRender, AFilmShowsItsProgressOnATerminalOnly) {
    // `terminal` says whether standard error is the pseudo-terminal or a file, `shown` whether the
    // progress line is expected on the terminal.
    struct progress_case {
        const char *what;
        std::vector<std::string> extra;
        bool terminal;
        bool shown;
    };
    const progress_case cases[] = {
        {"on a terminal", {}, true, true},
        {"with --quiet", {"--quiet"}, true, false},
        {"into a file", {}, false, false},
    };
    for (const progress_case &c : cases) {
        SCOPED_TRACE(c.what);
        scratch_directory dir;
        ASSERT_EQ(mkfifo((dir.path() / "film-1.png").c_str(), 0600), 0);
        // The slave side can be opened only after grantpt and unlockpt on the master. O_NOCTTY
        // keeps the pair from becoming the test's controlling terminal, and O_CLOEXEC keeps the
        // renderer from inheriting these descriptors.
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        // Kept open here until the film ends, so that the master side reads until then.
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(slave, 0);
        const std::string errors = (dir.path() / "errors.txt").string();

        std::vector<std::string> args = {
            KESTROVA_RENDER_PATH, "--size", "16x12", "--threads",    "2",
            "--frames",           "2",      "--to",  "3.4:4,2.5:3.4"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back("film-%d.png");
        std::vector<char *> argv;
        for (std::string &arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        kestrova_test::launch_options film;
        film.directory = dir.path().string();
        film.out = kestrova_test::output::discard;
        film.err = kestrova_test::output::discard;
        // Puts the chosen descriptor in place of standard error, then becomes the renderer. The
        // slave closes on exec but the copy that dup2 makes does not, so the renderer still has
        // the terminal. execv returns only when it fails; 126 and 127 are then the statuses to
        // look for.
        film.function = [&] {
            const int err =
                c.terminal ? slave : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err < 0 || dup2(err, STDERR_FILENO) < 0) {
                return 126;
            }
            execv(argv[0], argv.data());
            return 127;
        };
        kestrova_test::child_process child(film);
        ASSERT_TRUE(child.started());
        std::string shown;
        // Reads the terminal while the film runs, since output left unread could fill its buffer
        // and block the renderer. From here to the join no ASSERT may return from the test:
        // destroying a thread that can still be joined ends the whole process. `shown` belongs to
        // this thread until the join.
        std::thread reader([&] {
            char buffer[512];
            ssize_t n = 0;
            // Once no slave descriptor is open, read on the master fails on Linux with EIO, and
            // that ends the loop.
            while ((n = read(master, buffer, sizeof(buffer))) > 0) {
                shown.append(buffer, static_cast<std::size_t>(n));
            }
        });

        // Frame 0 written, the film's clock has started; frame 1 waits for its reader.
        const auto deadline = std::chrono::steady_clock::now() + render_bound;
        while (!fs::exists(dir.path() / "film-0.png") &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A little over the one second that the progress line waits for, while the renderer is
        // held at the FIFO.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        // Opening the FIFO to read releases the renderer, whose open to write waits for a reader.
        // The read goes on until the writer closes its end, so it returns the whole frame.
        const std::string frame = read_file(dir.path() / "film-1.png");
        const std::optional<int> status = child.wait_for_exit(render_bound);
        // The order matters: the test's own slave descriptor has to close before the join, or the
        // reader would wait for input for ever, and the master has to stay open until the reader
        // is done with it.
        close(slave);
        reader.join();
        close(master);

        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        EXPECT_TRUE(frame.starts_with("\x89PNG\r\n\x1a\n"));
        if (c.shown) {
            const std::size_t line = shown.find("\rkestrova-render: frame 1 of 2: ");
            ASSERT_NE(line, std::string::npos) << shown;
            EXPECT_NE(shown.find(" of 12 rows, ", line), std::string::npos) << shown;
            // The last thing written takes the line off again.
            const std::size_t end = shown.rfind(" left ");
            ASSERT_NE(end, std::string::npos) << shown;
            // " left " has 6 characters, so the search starts right after it. Only spaces, which
            // blank the line, and carriage returns may follow; other text there would mean that
            // the line was left standing.
            EXPECT_EQ(shown.find_first_not_of(" \r", end + 6), std::string::npos) << shown;
            EXPECT_TRUE(shown.ends_with(" \r")) << shown;
        } else {
            EXPECT_EQ(shown, "");
        }
        if (!c.terminal) {
            EXPECT_EQ(read_file(errors), "");
        }
    }
}

// A .npy file read by the format's own rules: the magic string, version 1.0, the header's length
// and its dictionary, then the values.
struct npy_array {
    std::string header;
    std::vector<double> values;
};

// Returns an empty array when the start of the file breaks a rule, so the test fails at its first
// search of the header instead of reading values from a wrong place.
npy_array read_npy(const fs::path &file) {
    const std::string bytes = read_file(file);
    npy_array array;
    if (bytes.size() < 10 || bytes.compare(0, 8, "\x93NUMPY\x01\x00", 8) != 0) {
        return array;
    }
    // The length is two bytes, the low one first: 118 and 0 give 118, and with the 10 bytes before
    // it a start of 128. The casts keep bytes from 128 up from turning negative and setting all
    // the higher bits.
    const std::size_t length = static_cast<unsigned char>(bytes[8]) |
                               static_cast<std::size_t>(static_cast<unsigned char>(bytes[9])) << 8;
    // The values must start at a multiple of 64 bytes and the header end in a newline. The size is
    // tested before bytes[9 + length], the header's last byte, is read.
    if ((10 + length) % 64 != 0 || bytes.size() < 10 + length || bytes[9 + length] != '\n') {
        return array;
    }
    array.header = bytes.substr(10, length);
    // The division drops a last value cut short; the test notices a missing value by comparing the
    // count with that of the pixels. The bytes are copied as they are, which suits a little-endian
    // machine, the order '<f8' names.
    array.values.resize((bytes.size() - 10 - length) / sizeof(double));
    std::memcpy(array.values.data(), bytes.data() + 10 + length,
                array.values.size() * sizeof(double));
    return array;
}

TEST(LargeRender, ExponentsReadBackAsTheSlotsExponents) {
    scratch_directory dir;
    struct exponent_case {
        std::vector<std::string> view;
        int width;
        // The rows in the file, not in the view: band 1/2 of 12 rows runs from row 6 to 12 and so
        // has 6.
        int height;
    };
    const exponent_case cases[] = {
        {{"--size", "13x9", "--threads", "3"}, 13, 9},
        {{"--size", "16x12", "--a", "3.4:4", "--b", "2.5:3.4", "--iterations", "128", "--contrast",
          "60", "--band", "1/2"},
         16,
         6},
    };
    for (const exponent_case &c : cases) {
        std::vector<std::string> args = c.view;
        args.insert(args.end(), {"--slots", "--exponents", "lambda.npy", "slots.png"});
        render(args, dir.path());
        const npy_array array = read_npy(dir.path() / "lambda.npy");
        EXPECT_NE(array.header.find("'descr': '<f8'"), std::string::npos) << array.header;
        EXPECT_NE(array.header.find("'fortran_order': False"), std::string::npos) << array.header;
        // Rows come first, so the 13x9 image must read (9, 13). With fortran_order False the
        // values then run row by row as the pixels do, and one index serves both below.
        EXPECT_NE(array.header.find("'shape': (" + std::to_string(c.height) + ", " +
                                    std::to_string(c.width) + ")"),
                  std::string::npos)
            << array.header;
        const decoded_image slots = decode_png(read_file(dir.path() / "slots.png"), 1);
        ASSERT_EQ(array.values.size(), slots.pixels.size());
        // Read from the image itself, because the first case gives no --contrast and so uses the
        // renderer's default.
        const double contrast =
            std::strtod(chunk(dir.path() / "slots.png", "Kestrova contrast").c_str(), nullptr);
        int mismatches = 0;
        for (std::size_t i = 0; i < array.values.size(); ++i) {
            const double lambda = array.values[i];
            // The engine's own function turns each exponent into a slot again; an exponent written
            // at the wrong place shows up wherever the slots of the two places differ.
            mismatches += lyap_arithmetic::exponent_slot(lambda, lyap_arithmetic::slot_non_positive,
                                                         contrast) != slots.pixels[i];
        }
        EXPECT_EQ(mismatches, 0) << ::testing::PrintToString(c.view);
    }
}

TEST(LargeRender, AStoppedRenderLeavesNeitherImageNorExponents) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        scratch_directory dir;
        // Far too long to finish while the test waits.
        kestrova_test::child_process run(
            render_launch({"--size", "4096x4096", "--iterations", "65536", "--threads", "2",
                           "--exponents", "x.npy", "x.png"},
                          dir.path()));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Two entries mean that the files for the image and for the exponents both exist. A signal
        // sent earlier could find nothing to remove, and the empty directory below would prove
        // little.
        while (dir.entries().size() < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(dir.entries().size(), 2u) << "no temporary files appeared";
        ASSERT_EQ(kill(run.pid(), signal_number), 0);
        // 128 plus the signal's number, the status by which shells report a death by signal: 130
        // for SIGINT and 143 for SIGTERM.
        EXPECT_EQ(run.finish(render_bound).status, 128 + signal_number) << strsignal(signal_number);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << strsignal(signal_number);
    }
}

bool installed(const std::string &program) {
    // `command -v` is built into the shell, hence std::system; its output is thrown away, as only
    // the status says whether the program was found.
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(DistributedRender, GnuParallelBandsStitchToTheOneRunImage) {
    if (!installed("parallel")) {
        GTEST_SKIP() << "GNU parallel is not installed";
    }
    scratch_directory dir;
    const std::vector<std::string> view = {"--size", "45x31", "--threads", "3", "--palette", "2"};
    render(
        [&] {
            std::vector<std::string> args = view;
            args.push_back("one-run.png");
            return args;
        }(),
        dir.path());
    kestrova_test::launch_options script;
    // Seven bands of 31 rows start at 0, 4, 8, 13, 17, 22 and 26, so they hold 4 or 5 rows, and up
    // to three are rendered at a time. The view's options are appended after the script's own.
    script.args = {KESTROVA_SCRIPTS_DIR "/render-distributed",
                   "-j",
                   "3",
                   "--bands",
                   "7",
                   "--render",
                   KESTROVA_RENDER_PATH,
                   "distributed.png"};
    script.args.insert(script.args.end(), view.begin(), view.end());
    script.directory = dir.path().string();
    const kestrova_test::run_result r = kestrova_test::run(script, render_bound);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path() / "distributed.png"), read_file(dir.path() / "one-run.png"));
    // Its bands went with its temporary directory.
    EXPECT_EQ(dir.entries().size(), 2u);
}

TEST(DistributedRender, TheSlurmArrayTasksRenderTheBandsToStitch) {
    // Each task as Slurm starts it, from the variables a job array sets.
    scratch_directory dir;
    const std::vector<std::string> view = {"--size", "30x22", "--threads", "2", "--slots"};
    // The tasks are given this directory by name, so it is made before the first of them.
    fs::create_directory(dir.path() / "bands");
    constexpr int tasks = 3;
    std::vector<std::string> stitch = {"--stitch", "stitched.png"};
    for (int i = 0; i < tasks; ++i) {
        kestrova_test::launch_options task;
        task.args = {KESTROVA_SCRIPTS_DIR "/render-band.sbatch", "bands"};
        task.args.insert(task.args.end(), view.begin(), view.end());
        task.directory = dir.path().string();
        // Three tasks numbered 0 to 2 stand for bands 0/3 to 2/3, which for 22 rows are 7, 7 and 8
        // rows. KESTROVA_RENDER points the script at the renderer under test.
        task.environment = {"SLURM_ARRAY_TASK_ID=" + std::to_string(i),
                            "SLURM_ARRAY_TASK_COUNT=" + std::to_string(tasks),
                            "SLURM_ARRAY_TASK_MIN=0",
                            "SLURM_ARRAY_TASK_MAX=" + std::to_string(tasks - 1),
                            std::string("KESTROVA_RENDER=") + KESTROVA_RENDER_PATH};
        const kestrova_test::run_result r = kestrova_test::run(task, render_bound);
        ASSERT_EQ(r.status, 0) << r.err;
        // The names are relative to the scratch directory, where the stitch runs, and must match
        // those that the script gives its bands.
        stitch.push_back("bands/band-" + std::to_string(i) + ".png");
    }
    render(stitch, dir.path());
    std::vector<std::string> one_run = view;
    one_run.push_back("one-run.png");
    render(one_run, dir.path());
    EXPECT_EQ(read_file(dir.path() / "stitched.png"), read_file(dir.path() / "one-run.png"));
}

}  // namespace
