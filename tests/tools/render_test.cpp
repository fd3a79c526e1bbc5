// Tests of the kestrova-render program: bad arguments and bad images, the slots of any thread
// count, the colours written, and rendering again from an image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/colour_ramp.h"
#include "engine/jfractal.h"
#include "engine/kernel_target.h"
#include "tests/tools/decoded_image.h"
#include "tests/tools/render_process.h"
#include "tools/image_writers.h"
#include "tools/png_text.h"
#include "tools/view_parameters.h"

namespace {

// Splits a binary grey image into its header and the bytes after it. A header that does not match
// yields an empty image, which the callers notice through their checks on width and height.
decoded_image decode_pgm(const std::string &bytes) {
    decoded_image image;
    int header_length = 0;
    // The result of sscanf counts just the two sizes, not %n. header_length therefore starts at 0
    // and stays 0 when the text after the sizes, such as the 255, does not match; that is why both
    // are tested.
    if (std::sscanf(bytes.c_str(), "P5\n%d %d\n255\n%n", &image.width, &image.height,
                    &header_length) != 2 ||
        header_length == 0) {
        return {};
    }
    image.channels = 1;
    image.pixels.assign(bytes.begin() + header_length, bytes.end());
    return image;
}

// A 2x2 grey PNG with the given text chunks, as bytes.
std::string png_with_text(const std::vector<png_text_entry> &text) {
    std::FILE *file = std::tmpfile();
    const unsigned char pixels[4] = {0, 64, 128, 255};
    EXPECT_EQ(write_png_grey(file, pixels, 2, 2, text), "");
    // The writer leaves the position at the end of what it wrote, so ftell gives the length of the
    // image. The rewind that follows is needed twice over: to read from the start, and because a
    // stream must be repositioned between writing and reading.
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// The text of a default view with the value under one keyword replaced. A keyword that the default
// view does not store changes nothing, so the result would still be a good view; sequence and
// warm-up are such keywords and have their own helper below.
std::vector<png_text_entry> view_with(const std::string &keyword, const std::string &value) {
    std::vector<png_text_entry> text = view_text(render_options{}, KESTROVA_VERSION);
    for (png_text_entry &entry : text) {
        if (entry.first == keyword) {
            entry.second = value;
        }
    }
    return text;
}

// The text of a view with a sequence and warm-up, whose stored values are then replaced, and
// the text the sequence was written in, if any.
std::vector<png_text_entry> sequence_view_with(const std::string &sequence,
                                               const std::string &warm_up,
                                               const std::string &written = "") {
    render_options options;
    // Neither "BBA" nor 3 is the default, so view_text writes an entry for each, and the loop
    // below has something to replace. With "AB" and 0 there would be no such entries.
    options.view.sequence = "BBA";
    options.view.sequence_text = written;
    options.view.warm_up = 3;
    std::vector<png_text_entry> text = view_text(options, KESTROVA_VERSION);
    for (png_text_entry &entry : text) {
        if (entry.first == "Kestrova sequence") {
            entry.second = sequence;
        } else if (entry.first == "Kestrova warm-up") {
            entry.second = warm_up;
        }
    }
    return text;
}

// Flips one bit of one byte in a copy, so the caller's string stays good for other cases. The
// exclusive or with a non-zero mask always gives a different byte; an offset past the end throws.
std::string with_byte_changed(std::string bytes, std::size_t at) {
    bytes.at(at) ^= 0x10;
    return bytes;
}

// Runs each case in a directory of its own and asks for four things: status 2, a message that
// holds the expected words, a message of one line, and a directory with nothing in it but the
// files put there first.
TEST(RenderProgram, BadArgumentsExitWithStatusTwoAndLeaveNoFile) {
    const std::string good = png_with_text(view_text(render_options{}, KESTROVA_VERSION));
    struct bad_case {
        std::vector<std::string> args;
        // A part of the message, not the whole: the test looks for it anywhere in the error
        // output. Cases whose wording matters give more of it, others just the option's name.
        std::string named;
        // Files put in the directory first, as name and contents; they are all it holds after.
        std::vector<std::pair<std::string, std::string>> files = {};
    };
    // The bad values differ in kind. "4:2" is a range the wrong way round, 1e999 overflows a
    // double and 1e-400 underflows one. The nested repeats are a short text that stands for
    // 9999^4, about 10^16, letters. In 'random:1:0' the offset 9 is the last 0, after seven
    // characters of "random:", the 1 and a colon. The cut image stops 20 bytes before the name of
    // its pixel chunk; the changed byte lies in a text chunk's data, which the chunk's checksum
    // covers.
    const bad_case cases[] = {
        {{"--frobnicate", "out.png"}, "--frobnicate"},
        {{"--size", "0x5", "out.png"}, "--size"},
        {{"--size", "65537x2", "out.png"}, "--size"},
        {{"--size", "12", "out.png"}, "--size"},
        {{"--size"}, "--size"},
        {{"--a", "2:nan", "out.png"}, "--a"},
        {{"--b", "1e999:2", "out.png"}, "--b"},
        {{"--b", "4:2", "out.png"}, "--b"},
        {{"--iterations", "15", "out.png"}, "--iterations"},
        {{"--iterations", "-2", "out.png"}, "--iterations"},
        {{"--iterations", "65538", "out.png"}, "--iterations"},
        {{"--sequence", "ABX", "out.png"}, "--sequence: 'ABX' is wrong at offset 2"},
        {{"--sequence", "", "out.png"}, "--sequence"},
        {{"--sequence", std::string(lyap_view::max_sequence_length + 1, 'A'), "out.png"},
         "--sequence"},
        {{"--sequence", "((((A9999)9999)9999)9999)", "out.png"}, "--sequence"},
        {{"--sequence", "random:1:0", "out.png"}, "--sequence: 'random:1:0' is wrong at offset 9"},
        {{"--warm-up", "65537", "out.png"}, "--warm-up"},
        {{"--warm-up", "-1", "out.png"}, "--warm-up"},
        {{"--morph", "1.0x", "out.png"}, "--morph"},
        {{"--morph", "1e-400", "out.png"}, "--morph"},
        {{"--first-x=inf", "out.png"}, "--first-x"},
        {{"--contrast", "-0.5", "out.png"}, "--contrast"},
        {{"--palette", "4", "out.png"}, "--palette"},
        {{"--threads", "0", "out.png"}, "--threads"},
        {{"--threads", "65", "out.png"}, "--threads"},
        {{"--format", "jpg", "out.png"}, "--format"},
        {{"--palette", "2", "out.pgm"}, "--format pgm"},
        {{"out.jpg"}, "OUTPUT 'out.jpg'"},
        {{}, "OUTPUT"},
        {{"--from"}, "--from needs a value"},
        {{"--from", "none.png", "out.png"}, "--from: cannot read 'none.png'"},
        {{"--from", "v.pgm", "out.png"},
         "--from: 'v.pgm' is not a PNG image",
         {{"v.pgm", "P5\n2 2\n255\n0123"}}},
        {{"--from", "v.png", "out.png"},
         "--from: 'v.png' is a damaged PNG image (the file ends too soon)",
         {{"v.png", good.substr(0, good.find("IDAT") - 20)}}},
        {{"--from", "v.png", "out.png"},
         "--from: 'v.png' is a damaged PNG image",
         {{"v.png", with_byte_changed(good, good.find("Kestrova a") + 12)}}},
        {{"--from", "v.png", "out.png"},
         "--from: 'v.png' was not written by kestrova-render: it holds no view parameters",
         {{"v.png", png_with_text({{"Software", "another painter"}})}}},
        {{"--from", "v.png", "out.png"},
         "--from: 'v.png' holds a bad view parameter: --iterations",
         {{"v.png", png_with_text(view_with("Kestrova iterations", "17"))}}},
        {{"--from", "v.png", "out.png"},
         "--from: 'v.png' holds a bad view parameter: --a",
         {{"v.png", png_with_text(view_with("Kestrova a", "4:2"))}}},
        {{"--from", "v.png", "out.png"},
         "--from: 'v.png' holds a bad view parameter: --sequence: 'ABX' is wrong at offset 2",
         {{"v.png", png_with_text(sequence_view_with("ABX", "0"))}}},
        {{"--from", "v.png", "out.png"},
         "--from: 'v.png' holds a bad view parameter: 'Kestrova sequence text' is 'B3', which "
         "gives 'BBB', not 'BBA' of 'Kestrova sequence'",
         {{"v.png", png_with_text(sequence_view_with("BBA", "3", "B3"))}}},
        {{"--from", "v.png", "out.png"},
         "--from: 'v.png' holds a bad view parameter: --warm-up",
         {{"v.png", png_with_text(sequence_view_with("BA", "65537"))}}},
        // A bad stored value counts even when a later option would replace it.
        {{"--from", "v.png", "--size", "8x8", "out.png"},
         "--from: 'v.png' holds a bad view parameter: --size",
         {{"v.png", png_with_text(view_with("Kestrova size", "0x8"))}}},
    };
    for (const bad_case &c : cases) {
        // A new directory for each case, so that a file left by one run cannot be taken for the
        // output or the input of another.
        scratch_directory dir;
        std::vector<std::string> names;
        for (const auto &[name, contents] : c.files) {
            std::ofstream(dir.path() / name, std::ios::binary) << contents;
            // Names are kept in the order given and later compared with a sorted list. With at
            // most one file in each case they agree; a case with several files has to list them in
            // sorted order.
            names.push_back(name);
        }
        const kestrova_test::run_result r = run_render(c.args, dir.path());
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << line << ": " << r.err;
        // The first line break must be the last character. For an empty message find gives npos
        // and size() - 1 wraps to the same value, so this check relies on the one above to show
        // that there is a message.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << line << ": one line, got " << r.err;
        std::vector<std::string> left = dir.entries();
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, names) << line;
    }
}

// Worker i of T renders rows i, i + T, ... at its own row rates, so the image depends on T; the
// program must give, for each T, the rows a single record renders worker by worker.
TEST(RenderProgram, SlotsOfAnyThreadCountAreThoseOfEachWorkersPass) {
    // The same view twice over: as arguments for the program and as numbers for the record that
    // computes the expected slots. The two must be changed together, or the comparison is between
    // different views.
    struct view {
        std::vector<std::string> args;
        double a_min, a_max, b_min, b_max;
        int iterations;
        // Set where the slots are known to differ between one thread and seven; the test then
        // checks that they still do.
        bool depends_on_threads;
    };
    const view views[] = {
        // Near the edge of chaos, where the row rates' last bits change a few slots.
        {{"--a", "3.6:4", "--b", "2:4", "--iterations", "512"}, 3.6, 4.0, 2.0, 4.0, 512, true},
        // Clamped on both axes, on sequences long enough to need the product's own exponent.
        {{"--a=0.01:7.5", "--b=-1:9", "--iterations=1024"}, 0.01, 7.5, -1.0, 9.0, 1024, false},
    };
    // The size repeats the "37x29" given to the program. 29 rows do not divide evenly among 2, 3
    // or 7 workers: with 7 threads worker 0 gets rows 0, 7, 14, 21 and 28, and the others get four
    // each.
    const int width = 37;
    const int height = 29;
    unsigned char identity[256];
    for (int k = 0; k < 256; ++k) {
        // A map that sends each slot to itself, so the bytes the record writes are slot numbers
        // and can be compared with the output of --slots.
        identity[k] = static_cast<unsigned char>(k);
    }
    for (const view &v : views) {
        std::vector<std::vector<unsigned char>> images;
        // The first and last counts matter beyond their own runs: their images are the front and
        // back compared after the loop.
        for (int threads : {1, 2, 3, 7}) {
            scratch_directory dir;
            std::vector<std::string> args = v.args;
            args.insert(args.end(), {"--size", "37x29", "--slots", "--format", "pgm", "--threads",
                                     std::to_string(threads), "slots.pgm"});
            const kestrova_test::run_result r = run_render(args, dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            const decoded_image image = decode_pgm(read_file(dir.path() / "slots.pgm"));
            ASSERT_EQ(image.width, width);
            ASSERT_EQ(image.height, height);
            ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(width * height));

            // One buffer for all workers of this thread count. Each pass fills its own rows, and
            // together the passes cover them all.
            std::vector<char> expected(width * height, 0);
            for (int worker = 0; worker < threads; ++worker) {
                // A new record for each worker, so that nothing is carried over from the previous
                // pass. The passes run one after another here, while the program is told to use
                // that many threads.
                JFRACTAL record;
                record.a_min = v.a_min;
                record.a_max = v.a_max;
                record.b_min = v.b_min;
                record.b_max = v.b_max;
                record.iterations = v.iterations;
                record.setsize(expected.data(), width, height, width);
                record.lyap(identity, threads, worker);
            }
            for (int i = 0; i < width * height; ++i) {
                // The buffer holds plain char, which may be signed: slot 200 would then read as
                // -56 and differ from the unsigned pixel. The cast brings it back to 0 to 255.
                ASSERT_EQ(image.pixels[i], static_cast<unsigned char>(expected[i]))
                    << "pixel " << i % width << "," << i / width << " with " << threads
                    << " threads";
            }
            images.push_back(image.pixels);
        }
        if (v.depends_on_threads) {
            // Without this the test could pass on a view where the thread count makes no
            // difference, and would no longer show that each worker keeps its own row rates.
            EXPECT_NE(images.front(), images.back())
                << "the view no longer shows the workers' rates";
        }
    }
}

TEST(RenderProgram, EveryKernelTargetNamedInTheEnvironmentGivesTheSameBytes) {
    const std::vector<std::string> args = {
        "--size", "41x23",      "--a",          "3.4:4",     "--b", "2.5:3.4", "--iterations",
        "128",    "--sequence", "BBBBBBAAAAAA", "--threads", "3",   "out.png"};
    // The reference run adds no KESTROVA_KERNEL of its own, so the program's usual choice of
    // target is compared with each target named below.
    scratch_directory reference;
    ASSERT_EQ(run_render(args, reference.path()).status, 0);
    const std::string expected = read_file(reference.path() / "out.png");
    ASSERT_FALSE(expected.empty());
    for (const kernel_target target :
         {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
        // A target this machine cannot run is passed over, not failed, so how much the test covers
        // depends on the processor it runs on.
        if (!kernel_target_supported(target)) continue;
        scratch_directory dir;
        kestrova_test::launch_options launch = render_launch(args, dir.path());
        // The value comes from kernel_target_name, so the names the program accepts are checked
        // against the names the engine gives its targets.
        launch.environment.push_back(std::string("KESTROVA_KERNEL=") + kernel_target_name(target));
        const kestrova_test::run_result r = kestrova_test::run(launch, render_bound);
        ASSERT_EQ(r.status, 0) << kernel_target_name(target) << ": " << r.err;
        EXPECT_EQ(read_file(dir.path() / "out.png"), expected) << kernel_target_name(target);
    }
    // Names must match exactly: the wrong case, an unknown number and a name with a space after it
    // are all refused, with no falling back to another target.
    for (const char *wrong : {"AVX2", "avx3", "sse2 "}) {
        scratch_directory dir;
        kestrova_test::launch_options launch = render_launch(args, dir.path());
        launch.environment.push_back(std::string("KESTROVA_KERNEL=") + wrong);
        const kestrova_test::run_result r = kestrova_test::run(launch, render_bound);
        EXPECT_EQ(r.status, 2) << wrong;
        // Position 0 means the message must begin with these words, which is stricter than finding
        // them somewhere in it. It also rules out an empty message, on which the line-break check
        // below would pass.
        EXPECT_EQ(r.err.find("kestrova-render: KESTROVA_KERNEL: expected portable, avx2 or avx512"),
                  0u)
            << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
        EXPECT_TRUE(dir.entries().empty()) << wrong;
    }
}

// Renders the view once as bare slots, then in several palettes and formats, and works out each
// expected colour from the slot with ramp_colour. The view's arguments are shared, so just the
// colouring and the output can differ.
TEST(RenderProgram, ColoursAreTheRampsColoursOfTheSlots) {
    scratch_directory dir;
    const std::vector<std::string> view{"--size", "40x30", "--a", "3.4:4", "--b", "2.5:4"};
    // Puts the shared view first and the case's own options after it. All runs use one directory,
    // so each output file needs its own name.
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = view;
        args.insert(args.end(), extra.begin(), extra.end());
        return run_render(args, dir.path());
    };
    ASSERT_EQ(run({"--slots", "slots.png"}).status, 0);
    const decoded_image slots = decode_png(read_file(dir.path() / "slots.png"), 1);
    ASSERT_EQ(slots.pixels.size(), 40u * 30u);

    struct output_case {
        int palette;
        std::vector<std::string> args;
        // Empty when the output argument is "-": the image is then taken from the program's
        // standard output.
        std::string file;
        bool pgm;
    };
    // The cases also cover how the format is chosen. "grey.pgm" gives neither palette nor format,
    // so it expects palette 0 and a format taken from the name; "-" has no name to go by and
    // yields PNG unless --format says otherwise.
    const output_case cases[] = {
        {2, {"--palette", "2", "colour.png"}, "colour.png", false},
        {0, {"grey.pgm"}, "grey.pgm", true},
        {1, {"--palette=1", "--format=pgm", "-"}, "", true},
        {3, {"--palette", "3", "-"}, "", false},
    };
    for (const output_case &c : cases) {
        const kestrova_test::run_result r = run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bytes = c.file.empty() ? r.out : read_file(dir.path() / c.file);
        const decoded_image image = c.pgm ? decode_pgm(bytes) : decode_png(bytes, 3);
        ASSERT_EQ(image.width, 40) << c.args.back();
        ASSERT_EQ(image.height, 30) << c.args.back();
        for (std::size_t i = 0; i < slots.pixels.size(); ++i) {
            const rgb_triple colour = ramp_colour(c.palette, slots.pixels[i]);
            // A grey image has one byte for each pixel, so the red part stands for the colour. The
            // two cases that come here use palettes 0 and 1; palette 2 is refused for this format,
            // as the bad arguments above show.
            if (image.channels == 1) {
                ASSERT_EQ(image.pixels[i], colour.red) << "palette " << c.palette;
            } else {
                // Three bytes for each pixel: slot i has its red at 3 * i, so the colour of slot
                // 10 is at 30, 31 and 32.
                ASSERT_EQ(image.pixels[3 * i], colour.red) << "palette " << c.palette;
                ASSERT_EQ(image.pixels[3 * i + 1], colour.green) << "palette " << c.palette;
                ASSERT_EQ(image.pixels[3 * i + 2], colour.blue) << "palette " << c.palette;
            }
        }
    }
}

// An image holds its whole view: rendered again from it, with nothing else given, it comes out
// byte for byte the same, and options given after --from change just what they name.
TEST(RenderProgram, AnImageRendersAgainFromItsOwnParameters) {
    scratch_directory dir;
    // 4.000000000000001 reads as the double next above 4, as doubles there lie about 8.9e-16
    // apart. Stored with fewer digits it would come back as 4, and the image would not be the same
    // view.
    const std::vector<std::string> colours{
        "--size",     "45x31",   "--a",          "3.4:4.000000000000001",
        "--b",        "2.5:3.4", "--iterations", "1024",
        "--morph",    "1.1",     "--first-x",    "0.3",
        "--contrast", "200",     "--palette",    "2",
        "--threads",  "3"};
    std::vector<std::string> slots = colours;
    // This adds a second --threads after the 3 already in the list. The later one counts, which is
    // why the stored text below says 5.
    slots.insert(slots.end(), {"--slots", "--threads", "5"});
    // The order matters: both rounds write first.png, and the checks after the loop need the one
    // from the slots view, with its 5 threads, to be the one left.
    for (const auto &view : {colours, slots}) {
        std::vector<std::string> args = view;
        args.push_back("first.png");
        ASSERT_EQ(run_render(args, dir.path()).status, 0);
        const kestrova_test::run_result again =
            run_render({"--from", "first.png", "again.png"}, dir.path());
        ASSERT_EQ(again.status, 0) << again.err;
        const std::string first = read_file(dir.path() / "first.png");
        // Two files that could not be read would also compare equal, so the first must be shown to
        // hold something.
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(read_file(dir.path() / "again.png"), first);
        // Options before --from give way to the stored view.
        ASSERT_EQ(
            run_render({"--palette", "0", "--threads", "1", "--from", "first.png", "-"}, dir.path())
                .out,
            first);
    }

    // The stored parameters read as a person would write them.
    const png_text_outcome stored = read_png_text((dir.path() / "first.png").string());
    ASSERT_EQ(stored.error, "");
    // The order of the entries is checked as well as their values. Sequence, warm-up and c are
    // absent because this view leaves them at their defaults.
    const std::vector<png_text_entry> expected{
        {"Software", "kestrova-render " KESTROVA_VERSION},
        {"Kestrova version", KESTROVA_VERSION},
        {"Kestrova size", "45x31"},
        {"Kestrova a", "3.4:4.000000000000001"},
        {"Kestrova b", "2.5:3.4"},
        {"Kestrova iterations", "1024"},
        {"Kestrova morph", "1.1"},
        {"Kestrova first x", "0.3"},
        {"Kestrova contrast", "200"},
        {"Kestrova palette", "2"},
        {"Kestrova threads", "5"},
        {"Kestrova pixels", "slots"},
    };
    EXPECT_EQ(stored.text, expected);

    // Changed after --from: the same image as the whole view given on the command line.
    std::vector<std::string> changed = colours;
    // Options repeated at the end override those in the shared list, so this is the colour view
    // with 64 iterations, palette 1 and 2 threads.
    changed.insert(changed.end(),
                   {"--iterations", "64", "--palette", "1", "--threads", "2", "direct.png"});
    ASSERT_EQ(run_render(changed, dir.path()).status, 0);
    // first.png holds a slots view, so --colours is needed to turn it back before the palette can
    // show. Morph, first x, contrast and the ranges come from the image alone.
    ASSERT_EQ(run_render({"--from", "first.png", "--colours", "--iterations", "64", "--palette=1",
                          "--threads", "2", "changed.png"},
                         dir.path())
                  .status,
              0);
    EXPECT_EQ(read_file(dir.path() / "changed.png"), read_file(dir.path() / "direct.png"));
}

// A sequence and a warm-up change the pixels and come back from the image; an image of "AB" and 0
// holds neither, renders again the same without them, and gives way to no earlier option.
TEST(RenderProgram, SequenceAndWarmUpRenderAgainFromTheImage) {
    scratch_directory dir;
    const std::vector<std::string> view{"--size",  "40x30",        "--a", "3.4:4",     "--b",
                                        "2.5:3.4", "--iterations", "64",  "--threads", "3"};
    // Returns the bytes of the output file. A failed run is reported with EXPECT because the fatal
    // ASSERT macros can only be used in functions that return void.
    auto render = [&](std::vector<std::string> args, const std::string &output) {
        args.push_back(output);
        const kestrova_test::run_result r = run_render(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        return read_file(dir.path() / output);
    };
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = view;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const std::string plain = render(view, "plain.png");
    // The small letters also check that "ab" is taken as the default "AB"; if case were kept, the
    // file would gain a sequence entry and differ from the plain one.
    const std::string defaults = render(with({"--sequence", "ab", "--warm-up", "0"}), "ab.png");
    EXPECT_EQ(defaults, plain) << "\"AB\" and 0 are today's image, byte for byte";

    const std::string zircon =
        render(with({"--sequence", "bbbbbbAAAAAA", "--warm-up", "12"}), "zircon.png");
    // Pixels are compared, not files: the files would differ by their text entries even if the
    // sequence had no effect on the picture.
    EXPECT_NE(decode_png(zircon, 3).pixels, decode_png(plain, 3).pixels);
    // The sequence and warm-up before --from are valid but different, so the result equals the
    // first image only if the stored ones replace them.
    EXPECT_EQ(render({"--sequence", "A", "--warm-up", "1", "--from", "zircon.png"}, "again.png"),
              zircon);
    const png_text_outcome stored = read_png_text((dir.path() / "zircon.png").string());
    ASSERT_EQ(stored.error, "");
    // Guards the two fixed positions read below; stopping here is better than reading past the end
    // of the list.
    ASSERT_GT(stored.text.size(), 7u);
    // Entries 0 to 5 are software, version, size, a, b and iterations, so the sequence is at 6. It
    // was given as "bbbbbbAAAAAA" and is stored in capitals.
    EXPECT_EQ(stored.text[6], png_text_entry("Kestrova sequence", "BBBBBBAAAAAA"));
    EXPECT_EQ(stored.text[7], png_text_entry("Kestrova warm-up", "12"));

    // The same view changed back after --from is the plain image, chunks and all.
    EXPECT_EQ(render({"--from", "zircon.png", "--sequence", "AB", "--warm-up", "0"}, "back.png"),
              plain);
    // plain.png has no entry for either value. The absence must mean "AB" and 0, not "leave what
    // was set before", or BBA and 5 would survive.
    EXPECT_EQ(render({"--sequence", "BBA", "--warm-up", "5", "--from", "plain.png"}, "old.png"),
              plain);
}

// A sequence written as a text renders as its letters do; the image keeps the text beside them,
// and renders again from it byte for byte.
TEST(RenderProgram, ASequenceTextRendersAsItsLettersAndComesBackFromTheImage) {
    scratch_directory dir;
    auto render = [&](const std::string &sequence, const std::string &output) {
        const kestrova_test::run_result r =
            run_render({"--size", "40x30", "--a", "3.4:4", "--b", "2.5:3.4", "--iterations", "64",
                        "--sequence", sequence, output},
                       dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        return read_file(dir.path() / output);
    };
    // Each text is paired with the letters it stands for. "b6 A6" repeats each letter six times;
    // the Fibonacci letters come from joining the last two words, A, AB, ABA, ABAAB, ABAABABA, the
    // last having the 8 letters asked for.
    const struct {
        std::string text;
        std::string letters;
    } cases[] = {
        {"b6 A6", "BBBBBBAAAAAA"},
        {"thue-morse:12", "ABBABAABBAAB"},
        {"fibonacci:8", "ABAABABA"},
    };
    for (const auto &c : cases) {
        const std::string written = render(c.text, "text.png");
        const std::string spelled = render(c.letters, "letters.png");
        // The files cannot be equal, since one keeps the text as well, so the comparison is of
        // pixels.
        EXPECT_EQ(decode_png(written, 3).pixels, decode_png(spelled, 3).pixels) << c.text;
        const png_text_outcome stored = read_png_text((dir.path() / "text.png").string());
        ASSERT_EQ(stored.error, "");
        ASSERT_GT(stored.text.size(), 7u);
        EXPECT_EQ(stored.text[6], png_text_entry("Kestrova sequence", c.letters));
        // The text is kept just as typed, small letter and space included, while the entry before
        // it holds the spelled-out capitals.
        EXPECT_EQ(stored.text[7], png_text_entry("Kestrova sequence text", c.text));
        const std::vector<png_text_entry> plain =
            read_png_text((dir.path() / "letters.png").string()).text;
        // The image made from letters must have exactly one entry fewer: the text entry is left
        // out when it would add nothing.
        EXPECT_EQ(plain.size() + 1, stored.text.size()) << "letters alone keep no text";
        ASSERT_EQ(run_render({"--from", "text.png", "again.png"}, dir.path()).status, 0);
        EXPECT_EQ(read_file(dir.path() / "again.png"), written) << c.text;
    }
}

// The rate c changes the pixels of a sequence with C-steps and comes back from the image; at its
// default it is not kept, so an image without it, old or new, means 3 even where options before
// --from said otherwise.
TEST(RenderProgram, TheRateCRendersAgainFromTheImage) {
    scratch_directory dir;
    const std::vector<std::string> view{"--size",  "40x30",        "--a", "3.4:4",     "--b",
                                        "2.5:3.4", "--iterations", "64",  "--threads", "3"};
    auto render = [&](std::vector<std::string> extra, const std::string &output) {
        std::vector<std::string> args = view;
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(output);
        const kestrova_test::run_result r = run_render(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        return read_file(dir.path() / output);
    };
    const std::string plain = render({}, "plain.png");
    // Files are compared inside EXPECT_TRUE, so a failure prints the short note and not two whole
    // images as text.
    EXPECT_TRUE(render({"--c", "3"}, "c3.png") == plain) << "c = 3 is today's image, byte for byte";
    // The default sequence has no C, so the rate must not reach the pixels. Only the pixels are
    // compared, as the file itself may keep the 3.7.
    EXPECT_TRUE(decode_png(render({"--c", "3.7"}, "ab.png"), 3).pixels ==
                decode_png(plain, 3).pixels)
        << "no C-step, no part for c";

    const std::string at_3 = render({"--sequence", "ABC"}, "abc-3.png");
    const std::string at_37 = render({"--sequence", "ABC", "--c", "3.7"}, "abc-37.png");
    EXPECT_NE(decode_png(at_37, 3).pixels, decode_png(at_3, 3).pixels);
    const png_text_outcome stored = read_png_text((dir.path() / "abc-37.png").string());
    ASSERT_EQ(stored.error, "");
    ASSERT_GT(stored.text.size(), 5u);
    // The rate is stored after a and b, at position 5, ahead of the iterations.
    EXPECT_EQ(stored.text[5], png_text_entry("Kestrova c", "3.7"));
    // Three orders of --c and --from: a stored rate beats an earlier option, a later option beats
    // the stored rate, and an image with no rate resets an earlier 3.7 to 3.
    EXPECT_TRUE(render({"--c", "1", "--from", "abc-37.png"}, "again.png") == at_37);
    EXPECT_TRUE(render({"--from", "abc-37.png", "--c", "3"}, "back.png") == at_3);
    EXPECT_TRUE(render({"--c", "3.7", "--from", "abc-3.png"}, "old.png") == at_3);
}

// The pictures in the documentation were made with kestrova-render and keep their parameters:
// rendered again, each must show the same pixels, or the documents no longer show the program.
TEST(RenderProgram, TheDocumentsPicturesAreCurrent) {
    scratch_directory dir;
    int checked = 0;
    for (const auto &entry : std::filesystem::directory_iterator(KESTROVA_DOCS_IMAGES)) {
        const std::string path = entry.path().string();
        const png_text_outcome stored = read_png_text(path);
        // Every entry of the directory must be a readable PNG, whether it holds a view or not;
        // anything else ends the test here.
        ASSERT_EQ(stored.error, "");
        // Pictures drawn some other way, such as the plain product's, hold no view.
        if (!view_from_text(stored.text, path).error.empty()) {
            continue;
        }
        // The program runs in the scratch directory, so the path of the picture must be absolute
        // to be found from there.
        const kestrova_test::run_result r = run_render({"--from", path, "again.png"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        // Pixels are compared and not bytes, because the text in a picture names the version that
        // wrote it and may differ from today's.
        const decoded_image was = decode_png(read_file(path), 3);
        const decoded_image is = decode_png(read_file(dir.path() / "again.png"), 3);
        // Two images that both failed to decode would be equal, so the old one must have pixels.
        ASSERT_FALSE(was.pixels.empty()) << path;
        EXPECT_TRUE(was.pixels == is.pixels) << path << " is out of date: render it again";
        ++checked;
    }
    // Pictures without a view are skipped, so without this count the test would pass even if it
    // had compared nothing.
    EXPECT_GE(checked, 3) << "the documents' pictures hold no views";
}

TEST(RenderProgram, VersionNamesTheProjectVersion) {
    scratch_directory dir;
    const kestrova_test::run_result r = run_render({"--version"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, with its line break, so any extra text fails. The pieces join
    // at compile time, which needs KESTROVA_VERSION to be a string literal.
    EXPECT_EQ(r.out, "kestrova-render " KESTROVA_VERSION "\n");
}

}  // namespace
