// Tests of kestrova-render's option parsing: defaults, every option in both spellings, the format,
// and the view stored in an image's text chunks.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>

#include "engine/sequence_text.h"
#include "tools/render_options.h"
#include "tools/view_parameters.h"

namespace {

TEST(RenderOptions, DefaultsAreTheProgramsStartUpView) {
    // The second argument stands in for the machine's processor count: with no --threads given, it
    // comes back as o.threads, so 6 in gives 6 out. ASSERT_EQ ends the test on a failed parse,
    // because the options checked below mean something only when the error is empty.
    const parse_outcome p = parse_render_options({"view.png"}, 6);
    ASSERT_EQ(p.error, "");
    const render_options &o = p.options;
    EXPECT_EQ(o.width, 384);
    EXPECT_EQ(o.height, 384);
    // Exact comparison of doubles is sound here because 2, 4, 1, 0.5 and 128 have exact binary
    // forms.
    EXPECT_EQ(o.view.a_min, 2.0);
    EXPECT_EQ(o.view.a_max, 4.0);
    EXPECT_EQ(o.view.b_min, 2.0);
    EXPECT_EQ(o.view.b_max, 4.0);
    EXPECT_EQ(o.view.iterations, 16);
    EXPECT_EQ(o.view.sequence, "AB");
    EXPECT_EQ(o.view.warm_up, 0);
    EXPECT_EQ(o.view.morph, 1.0);
    EXPECT_EQ(o.view.first_x, 0.5);
    EXPECT_EQ(o.view.contrast, 128.0);
    EXPECT_EQ(o.view.palette, 0);
    EXPECT_EQ(o.threads, 6);
    EXPECT_FALSE(o.slots);
    EXPECT_EQ(o.format, image_format::png);
    EXPECT_EQ(o.output, "view.png");
}

TEST(RenderOptions, EachOptionSetsItsOwnValue) {
    // The args leave out the output name, which the loop below appends. The predicate takes the
    // parsed options by const reference, and the generic lambdas in the table deduce that type for
    // o.
    struct option_case {
        std::vector<std::string> args;
        std::function<bool(const render_options &)> holds;
    };
    // Several predicates also look at a neighbouring value that must keep its default, so that a
    // value stored in the wrong field is caught. Plain letters such as "bbaBA" are folded to upper
    // case and leave sequence_text empty. Text with other notation is kept as typed beside its
    // expansion: "(ab)2 C" repeats the group twice and adds C, giving ABABC.
    const option_case cases[] = {
        {{"--size", "640x480"}, [](auto &o) { return o.width == 640 && o.height == 480; }},
        {{"--size=1x65536"}, [](auto &o) { return o.width == 1 && o.height == 65536; }},
        {{"--a", "-1.5:2e0"},
         [](auto &o) {
             // A leading minus in the value is not taken for a new option, and exponent notation
             // is accepted: 2e0 is 2. The b_min check shows that --a leaves rate b alone.
             return o.view.a_min == -1.5 && o.view.a_max == 2.0 && o.view.b_min == 2.0;
         }},
        {{"--b=3.25:3.5"},
         [](auto &o) {
             // This is the mirror of the case above: a_min must stay at 2 when only --b is given.
             return o.view.b_min == 3.25 && o.view.b_max == 3.5 && o.view.a_min == 2.0;
         }},
        {{"--c", "3.25"}, [](auto &o) { return o.view.c == 3.25 && o.view.b_min == 2.0; }},
        {{"--c=-2"}, [](auto &o) { return o.view.c == -2.0; }},
        {{"--iterations", "1024"}, [](auto &o) { return o.view.iterations == 1024; }},
        {{"--iterations=0"}, [](auto &o) { return o.view.iterations == 0; }},
        {{"--sequence", "bbaBA"}, [](auto &o) { return o.view.sequence == "BBABA"; }},
        {{"--sequence=B"}, [](auto &o) { return o.view.sequence == "B"; }},
        {{"--sequence", std::string(256, 'a')},
         [](auto &o) { return o.view.sequence == std::string(256, 'A'); }},
        {{"--sequence", "bbaBA"}, [](auto &o) { return o.view.sequence_text.empty(); }},
        {{"--sequence", "(ab)2 C"},
         [](auto &o) { return o.view.sequence == "ABABC" && o.view.sequence_text == "(ab)2 C"; }},
        {{"--sequence=thue-morse:6"},
         [](auto &o) {
             // The number after the colon is how many letters to take, so 6 gives the first six of
             // the Thue-Morse sequence, ABBABA. The generator's text is kept, as it is not the
             // letters themselves.
             return o.view.sequence == "ABBABA" && o.view.sequence_text == "thue-morse:6";
         }},
        {{"--warm-up", "65536"},
         [](auto &o) { return o.view.warm_up == 65536 && o.view.sequence == "AB"; }},
        {{"--warm-up=7"}, [](auto &o) { return o.view.warm_up == 7 && o.view.iterations == 16; }},
        {{"--morph", "-0.75"},
         [](auto &o) { return o.view.morph == -0.75 && o.view.first_x == 0.5; }},
        {{"--first-x=0.125"},
         [](auto &o) { return o.view.first_x == 0.125 && o.view.morph == 1.0; }},
        {{"--contrast", "0"}, [](auto &o) { return o.view.contrast == 0.0; }},
        {{"--palette=3"}, [](auto &o) { return o.view.palette == 3; }},
        {{"--threads", "64"}, [](auto &o) { return o.threads == 64; }},
        {{"--slots"}, [](auto &o) { return o.slots; }},
        {{"--slots", "--colours"}, [](auto &o) { return !o.slots; }},
        {{"--format", "pgm"}, [](auto &o) { return o.format == image_format::pgm; }},
    };
    for (const option_case &c : cases) {
        // The table is const, so a copy takes the output name. It goes last, after an option's
        // separate value, so that "--size" still finds "640x480" directly behind it.
        std::vector<std::string> args = c.args;
        args.push_back("out.png");
        const parse_outcome p = parse_render_options(args, 1);
        EXPECT_EQ(p.error, "") << c.args.front();
        EXPECT_TRUE(c.holds(p.options)) << c.args.front();
    }
}

// Each side has its own limits: a fault that checks one side twice must show on the other.
TEST(RenderOptions, SizeIsLimitedOnEachSide) {
    // The accepted sizes put one side at a limit of 1 or 65536 while the other is 1, which shows
    // that both ends of the range are included on both sides.
    const struct {
        std::string size;
        int width, height;
    } accepted[] = {{"1x1", 1, 1}, {"65536x1", 65536, 1}, {"1x65536", 1, 65536}};
    for (const auto &c : accepted) {
        const parse_outcome p = parse_render_options({"--size", c.size, "out.png"}, 1);
        EXPECT_EQ(p.error, "") << c.size;
        EXPECT_EQ(p.options.width, c.width) << c.size;
        EXPECT_EQ(p.options.height, c.height) << c.size;
    }
    // The list holds string literals, and the loop variable turns them into std::string so that
    // the + in the expected message joins text. The zero and 65537 cases come once per side. The
    // others are malformed: a sign, an empty side, a third side, a single number, and a capital X,
    // which is not taken as the separator.
    for (const std::string size :
         {"0x5", "5x0", "65537x2", "2x65537", "-1x5", "5x-1", "x5", "5x", "5x5x5", "5", "5X5"}) {
        EXPECT_EQ(parse_render_options({"--size", size, "out.png"}, 1).error,
                  "--size: expected WxH with W and H from 1 to 65536, got '" + size + "'");
    }
}

TEST(RenderOptions, FormatFollowsTheOutputUnlessGiven) {
    struct format_case {
        std::vector<std::string> args;
        image_format format;
    };
    // Without --format, the ending of the output name decides, whatever its case: A.PGM gives pgm,
    // and the dot in the directory dir.v2 does not disturb that. "-" has no ending and falls back
    // to png. An explicit --format wins over the ending, as with picture.pgm written as png. After
    // "--" a name may begin with a dash and is still the output.
    const format_case cases[] = {
        {{"a.png"}, image_format::png},
        {{"dir.v2/A.PGM"}, image_format::pgm},
        {{"-"}, image_format::png},
        {{"--format=pgm", "-"}, image_format::pgm},
        {{"--format", "png", "picture.pgm"}, image_format::png},
        {{"--", "-odd-name.pgm"}, image_format::pgm},
    };
    for (const format_case &c : cases) {
        const parse_outcome p = parse_render_options(c.args, 1);
        EXPECT_EQ(p.error, "") << c.args.back();
        EXPECT_EQ(p.options.format, c.format) << c.args.back();
        // The output is the last argument in all these cases, so args.back() is the expected name.
        // "-" is passed on unchanged for the caller to interpret.
        EXPECT_EQ(p.options.output, c.args.back());
    }
}

TEST(RenderOptions, HelpAndVersionNeedNoOutput) {
    EXPECT_TRUE(parse_render_options({"--help"}, 1).options.help);
    EXPECT_TRUE(parse_render_options({"--version"}, 1).options.version);
    EXPECT_EQ(parse_render_options({"--version"}, 1).error, "");
}

// The limits that refuse a value are those --help states, and --help shows each default.
TEST(RenderOptions, ErrorsAndHelpStateTheSameLimits) {
    // One case ties a refused value to two texts: the exact error and the line of --help that
    // states the same limit. A change to a limit or its wording must therefore be made in both
    // places and here.
    struct limit_case {
        std::vector<std::string> args;
        std::string error;
        std::string help_line;
    };
    // Numeric cases sit just outside their range where there is one: 65537 warm-up steps, palette
    // 4, 65 threads. For --iterations the value is 65538 and not 65537, because an odd number
    // would be refused for its parity and would not show the upper limit. The sequence's limit is
    // built from max_sequence_length, so that line follows the constant.
    const limit_case cases[] = {
        {{"--size", "0x1"},
         "--size: expected WxH with W and H from 1 to 65536, got '0x1'",
         "  --size WxH         image size in pixels, each side 1 to 65536 (default 384x384)"},
        {{"--a", "3:2"},
         "--a: expected MIN:MAX, two finite numbers, MIN not above MAX, got '3:2'",
         "  --a MIN:MAX        rate a across the columns, left to right (default 2:4)"},
        {{"--b=4"},
         "--b: expected MIN:MAX, two finite numbers, MIN not above MAX, got '4'",
         "  --b MIN:MAX        rate b across the rows, top to bottom (default 2:4)"},
        {{"--c", "inf"},
         "--c: expected a finite number, or C_MIN:C_MAX for --volume, two finite numbers, C_MIN "
         "not above C_MAX, got 'inf'",
         "  --c C              rate c of the sequence's C-steps, the same at every pixel (default"},
        {{"--volume", "8x8x0"},
         "--volume: expected N1xN2xN3 with each from 1 to 65536, or none, got '8x8x0'",
         "  --volume N1xN2xN3  write the exponent at every point of a lattice of N1 columns of a,"},
        {{"--threshold", "nan"},
         "--threshold: expected a finite number, got 'nan'",
         "  --threshold T      the solid is where the exponent lies below T (default -0.75)"},
        {{"--light", "30"},
         "--light: expected AZ:EL, two finite numbers of degrees, got '30'",
         "  --light AZ:EL      the direction towards the light, as the camera's (default 70:50)"},
        {{"--iterations", "65538"},
         "--iterations: expected an even number from 0 to 65536, got '65538'",
         "  --iterations N     steps per pixel, even, 0 to 65536 (default 16)"},
        {{"--sequence", "ABX"},
         "--sequence: 'ABX' is wrong at offset 2: 'X' is not A, B, C, a digit, ( or )",
         "  --sequence S       the rates' order: 1 to " +
             std::to_string(lyap_view::max_sequence_length) +
             " letters, in either case, repeated, A for a,"},
        {{"--warm-up", "65537"},
         "--warm-up: expected a number from 0 to 65536, got '65537'",
         "  --warm-up W        steps that only move x before the N measured ones, 0 to 65536"},
        {{"--morph", "nan"},
         "--morph: expected a finite number, got 'nan'",
         "  --morph M          Morph (default 1)"},
        {{"--first-x", ""},
         "--first-x: expected a finite number, got ''",
         "  --first-x X        First X, the start value of the map (default 0.5)"},
        {{"--contrast", "-1"},
         "--contrast: expected a finite number, not negative, got '-1'",
         "  --contrast C       scale from exponent to palette slot, not negative (default 128)"},
        {{"--palette", "4"},
         "--palette: expected 0, 1, 2 or 3, got '4'",
         "  --palette P        colour ramp 0 to 3 (default 0): 0 white to black, 1 black to "
         "white,"},
        {{"--threads", "65"},
         "--threads: expected a number from 1 to 64, got '65'",
         "  --threads T        worker threads, 1 to 64 (default: the processors available);"},
        {{"--format", "gif"},
         "--format: expected png or pgm, got 'gif'",
         "  --format png|pgm   png (a palette's indices, RGB if supersampled, grey for --slots)"},
        {{"--slots=yes"},
         "--slots takes no value",
         "  --slots            write the exponent slots 0 to 255 as 8-bit grey, not colours"},
    };
    const std::string usage = render_usage();
    for (const limit_case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("out.png");
        // The whole message is compared, so the option's name, the limits and the quoted value
        // must all match.
        EXPECT_EQ(parse_render_options(args, 1).error, c.error);
        // The newlines on both sides make the search match a complete line of the usage text.
        // Without them, extra words at the end of a line would go unnoticed. The usage must
        // therefore have a line break before and after the lines listed here.
        EXPECT_NE(usage.find("\n" + c.help_line + "\n"), std::string::npos) << c.help_line;
    }
    // Because this looks for a bare brace anywhere in the text, --help cannot contain a literal
    // '{' for another purpose either.
    EXPECT_EQ(usage.find('{'), std::string::npos) << "a placeholder is left in --help";
}

// Everything the engine would refuse: the parser takes only views the program can render, and
// says where a sequence's text is wrong.
TEST(RenderOptions, SequenceAndWarmUpOutOfRangeAreRefused) {
    constexpr std::size_t most = lyap_view::max_sequence_length;
    // Offsets count from 0 in the text as typed. An unclosed group is reported at the end of the
    // text, so "(AB" fails at 3 and names the opening parenthesis at 0. In the case with a count,
    // "A" repeated by the limit fills the sequence exactly, and the B behind it is one too many.
    // Its offset is one letter plus the digits of the count: 4 if the limit has three digits. The
    // last case reaches the same limit with plain letters, so the offset is the limit itself.
    const std::pair<std::string, std::string> refused[] = {
        {"", "'' is wrong at offset 0: no letters"},
        {"ABX", "'ABX' is wrong at offset 2: 'X' is not A, B, C, a digit, ( or )"},
        {"AB\n", "'AB\\n' is wrong at offset 2: the byte 0x0a is not A, B, C, a digit, ( or )"},
        {"(AB", "'(AB' is wrong at offset 3: the ( at 0 is not closed"},
        {"A" + std::to_string(most) + "B", "is wrong at offset " +
                                               std::to_string(1 + std::to_string(most).size()) +
                                               ": more than " + std::to_string(most) + " letters"},
        {std::string(most + 1, 'B'), "is wrong at offset " + std::to_string(most) + ": more than " +
                                         std::to_string(most) + " letters"},
    };
    for (const auto &[sequence, error] : refused) {
        const std::string line = parse_render_options({"--sequence", sequence, "out.png"}, 1).error;
        // rfind with position 0 can match only at the start, so this is a prefix test. Together
        // with the ending checked next, it leaves open what stands between, which is where the
        // offending text is quoted.
        EXPECT_EQ(line.rfind("--sequence: '", 0), 0) << line;
        EXPECT_TRUE(line.ends_with(error)) << line;
    }
    // Only plain decimal digits are accepted: a leading space, a fraction and hexadecimal are
    // refused, not read in part. 99999999999 is too large for 32 bits and must give the same range
    // message, not wrap to some smaller number.
    for (const std::string steps : {"-1", "65537", "1.5", "", " 3", "0x10", "99999999999"}) {
        EXPECT_EQ(parse_render_options({"--warm-up", steps, "out.png"}, 1).error,
                  "--warm-up: expected a number from 0 to 65536, got '" + steps + "'");
    }
}

// A loader that knows one image, view.png, whose view differs from the defaults in everything.
stored_view known_view(const std::string &path) {
    // A failed load is reported by a non-empty error with no options, which the parser turns into
    // an error of --from.
    if (path != "view.png") {
        return {{}, "cannot read '" + path + "'"};
    }
    // The options are pairs of name and value, in the same spelling as on the command line.
    // --slots takes no value, so its second half is empty. The sides 40 and 30 differ, so swapping
    // them would show.
    return {{{"--size", "40x30"},
             {"--a", "3:4"},
             {"--b", "2.5:3.5"},
             {"--iterations", "64"},
             {"--sequence", "BBABA"},
             {"--warm-up", "5"},
             {"--morph", "0.75"},
             {"--first-x", "0.25"},
             {"--contrast", "32"},
             {"--palette", "2"},
             {"--threads", "3"},
             {"--slots", ""}},
            ""};
}

TEST(RenderOptions, FromAppliesTheStoredViewWhereItStands) {
    struct from_case {
        std::vector<std::string> args;
        std::function<bool(const render_options &)> holds;
    };
    // This covers the stored values that no case overrides after --from. Iterations, threads and
    // slots are left out because the last case changes them, so the predicates check those three
    // themselves.
    auto stored = [](const render_options &o) {
        return o.width == 40 && o.height == 30 && o.view.a_min == 3.0 && o.view.a_max == 4.0 &&
               o.view.b_min == 2.5 && o.view.b_max == 3.5 && o.view.morph == 0.75 &&
               o.view.first_x == 0.25 && o.view.contrast == 32.0 && o.view.palette == 2 &&
               o.view.sequence == "BBABA" && o.view.warm_up == 5;
    };
    // The three cases show that arguments take effect from left to right, with the stored view
    // applied at the position of --from.
    const from_case cases[] = {
        {{"--from", "view.png"},
         [&](auto &o) {
             return stored(o) && o.view.iterations == 64 && o.threads == 3 && o.slots;
         }},
        // Options before --from are replaced by the stored ones.
        {{"--iterations", "1024", "--threads=7", "--colours", "--sequence", "A", "--warm-up", "9",
          "--from=view.png"},
         [&](auto &o) {
             // The result is the same as with --from alone: 1024 iterations become 64, 7 threads
             // become 3, sequence A becomes BBABA, warm-up 9 becomes 5, and --colours gives way to
             // the stored --slots.
             return stored(o) && o.view.iterations == 64 && o.threads == 3 && o.slots;
         }},
        // Options after it change only what they name.
        {{"--from", "view.png", "--iterations", "1024", "--threads", "5", "--colours"},
         [&](auto &o) {
             // The three options named after --from win, while stored(o) confirms that the rest of
             // the image's view is still in place.
             return stored(o) && o.view.iterations == 1024 && o.threads == 5 && !o.slots;
         }},
    };
    for (const from_case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("out.png");
        // The default thread count of 6 differs from the stored 3 and from the 7 and 5 in the
        // arguments, so a thread count shows which source it came from.
        const parse_outcome p = parse_render_options(args, 6, known_view);
        EXPECT_EQ(p.error, "") << ::testing::PrintToString(c.args);
        EXPECT_TRUE(c.holds(p.options)) << ::testing::PrintToString(c.args);
    }
}

TEST(RenderOptions, FromReportsTheImagesFaultAsOneOptionError) {
    EXPECT_EQ(parse_render_options({"--from", "other.png", "out.png"}, 1, known_view).error,
              "--from: cannot read 'other.png'");
    // This loader succeeds but hands over an odd step count. The stored options go through the
    // same checks as typed ones, so 15 is refused, and the inner message is wrapped in one that
    // names --from and the image.
    const view_loader tampered = [](const std::string &) {
        return stored_view{{{"--size", "40x30"}, {"--iterations", "15"}}, ""};
    };
    EXPECT_EQ(parse_render_options({"--from", "x.png", "out.png"}, 1, tampered).error,
              "--from: 'x.png' holds a bad view parameter: --iterations: expected an even number "
              "from 0 to 65536, got '15'");
    // As the last argument, --from has nothing behind it to take as a path, so this fails before
    // any image is looked up.
    EXPECT_EQ(parse_render_options({"--from"}, 1, known_view).error, "--from needs a value");
}

// Every parameter survives the text chunks exactly, doubles to the last bit included, so that an
// image renders again as it was.
TEST(ViewParameters, TextChunksGiveBackEveryOptionExactly) {
    // The values sit at limits or are hard to write in decimal, yet have to form a valid view,
    // because reading them back runs the parser's own checks: a_min stays below a_max and b_min
    // below b_max.
    render_options written;
    written.width = 1;
    written.height = 65536;
    written.view.a_min = 0.1;
    // This is the double next above 3.4. Printing with too few digits would give 3.4 back and lose
    // the last bit.
    written.view.a_max = 3.4000000000000004;
    written.view.b_min = -1e-307;
    written.view.b_max = 1.0 / 3.0;
    written.view.iterations = 65536;
    // 12 letters and 244 more make 256.
    written.view.sequence = "BBBBBBAAAAAA" + std::string(244, 'A');
    written.view.warm_up = 65536;
    // Negative zero compares equal to 0.0, so only the comparison of bits further down can tell
    // whether its sign survived.
    written.view.morph = -0.0;
    // This is the smallest positive double, a subnormal. A reader that treats underflow as an
    // error or rounds it to zero would fail here.
    written.view.first_x = 5e-324;
    written.view.contrast = 1e300;
    written.view.palette = 3;
    written.threads = 64;
    written.slots = true;
    const std::vector<png_text_entry> text = view_text(written, "9.9");
    // The loader ignores where the text came from and uses the path only for messages, so the
    // round trip needs no file.
    const view_loader from_text = [&](const std::string &path) {
        return view_from_text(text, path);
    };
    // The default of 2 threads differs from the 64 written, so the check on threads below proves
    // that the value came from the chunks.
    const parse_outcome p = parse_render_options({"--from", "x.png", "out.png"}, 2, from_text);
    ASSERT_EQ(p.error, "");
    const render_options &read = p.options;
    EXPECT_EQ(read.width, written.width);
    EXPECT_EQ(read.height, written.height);
    // Pointers to members let one loop compare these doubles. The bit patterns are compared
    // because == would accept 0.0 for -0.0.
    for (auto field : {&lyap_view::a_min, &lyap_view::a_max, &lyap_view::b_min, &lyap_view::b_max,
                       &lyap_view::morph, &lyap_view::first_x, &lyap_view::contrast}) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read.view.*field),
                  std::bit_cast<std::uint64_t>(written.view.*field));
    }
    EXPECT_EQ(read.view.iterations, written.view.iterations);
    EXPECT_EQ(read.view.sequence, written.view.sequence);
    EXPECT_EQ(read.view.warm_up, written.view.warm_up);
    EXPECT_EQ(read.view.palette, written.view.palette);
    EXPECT_EQ(read.threads, written.threads);
    EXPECT_TRUE(read.slots);
    // The version handed to view_text appears in the Software entry, which has to come first.
    EXPECT_EQ(text.front(), png_text_entry("Software", "kestrova-render 9.9"));
}

// "AB" and 0 are left out, so that an image of such a view has the chunks, and the bytes, of one
// written before sequences came; an image without them, old or new, means "AB" and 0 even where
// options before --from said otherwise.
TEST(ViewParameters, SequenceAndWarmUpAreKeptOnlyWhenTheyAreNotTheDefaults) {
    // The order matters as well as the names, since the lists are compared as a whole. Adding,
    // renaming or moving a chunk for a default view breaks this test, and would change the bytes
    // of such images.
    const std::vector<std::string> before_sequences{
        "Software",          "Kestrova version",    "Kestrova size",    "Kestrova a",
        "Kestrova b",        "Kestrova iterations", "Kestrova morph",   "Kestrova first x",
        "Kestrova contrast", "Kestrova palette",    "Kestrova threads", "Kestrova pixels"};
    auto keywords = [](const std::vector<png_text_entry> &text) {
        std::vector<std::string> names;
        for (const png_text_entry &entry : text) {
            names.push_back(entry.first);
        }
        return names;
    };
    auto with_after_iterations = [&](std::vector<std::string> added) {
        std::vector<std::string> names = before_sequences;
        // Index 6 is the place just after "Kestrova iterations", which is at index 5, and before
        // "Kestrova morph". The list above must keep that position for the helper to hold.
        names.insert(names.begin() + 6, added.begin(), added.end());
        return names;
    };
    struct kept_case {
        std::string sequence;
        std::int32_t warm_up;
        std::vector<std::string> keywords;
        // What the sequence was written as, kept in a chunk of its own where it is not the letters.
        std::string sequence_text = "";
    };
    // The chunks are decided one by one. "BA" with 0 adds only the sequence, "AB" with 1 only the
    // warm-up. "(AB)1" expands to the default letters AB, so the letters are left out, but the
    // text is kept because it differs from them.
    const kept_case cases[] = {
        {"AB", 0, before_sequences},
        {"BA", 0, with_after_iterations({"Kestrova sequence"})},
        {"AB", 1, with_after_iterations({"Kestrova warm-up"})},
        {"BBABA", 24, with_after_iterations({"Kestrova sequence", "Kestrova warm-up"})},
        {"ABABC", 3,
         with_after_iterations({"Kestrova sequence", "Kestrova sequence text", "Kestrova warm-up"}),
         "(ab)2 C"},
        {"AB", 0, with_after_iterations({"Kestrova sequence text"}), "(AB)1"},
    };
    for (const kept_case &c : cases) {
        render_options written;
        // The fields are set directly, not through the parser, so a case's text must expand to its
        // letters. Otherwise reading the image back would be refused.
        written.view.sequence = c.sequence;
        written.view.sequence_text = c.sequence_text;
        written.view.warm_up = c.warm_up;
        const std::vector<png_text_entry> text = view_text(written, "1.0");
        EXPECT_EQ(keywords(text), c.keywords) << c.sequence << " " << c.warm_up;
        const view_loader from_text = [&](const std::string &path) {
            return view_from_text(text, path);
        };
        // BBB and 99 match no case's values, so a view that comes back right cannot owe its
        // sequence or warm-up to the earlier options.
        const parse_outcome p = parse_render_options(
            {"--sequence", "BBB", "--warm-up", "99", "--from", "x.png", "out.png"}, 1, from_text);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.options.view, written.view) << c.sequence << " " << c.warm_up;
    }
}

// A sequence's text comes back from an image only where it expands to the letters the image keeps
// beside it; the command line gives the text, quoted for a shell.
TEST(ViewParameters, ASequenceTextMustGiveTheLettersKeptBesideIt) {
    render_options written;
    // This one call fills in both the letters, ABABC, and the text as typed, which gives view_text
    // two chunks to write.
    ASSERT_TRUE(set_sequence_text(written.view, "(ab)2 C").ok());
    // The quotes are needed because a shell would treat the parentheses as syntax and split the
    // value at the space.
    EXPECT_NE(render_command_line(written, "o.png").find(" --sequence '(ab)2 C' "),
              std::string::npos)
        << render_command_line(written, "o.png");
    const std::vector<png_text_entry> good = view_text(written, "1.0");
    // Only the text chunk is replaced. "Kestrova sequence" still holds ABABC, which is how a
    // disagreement between the two is made.
    auto with_text = [&](const std::string &text) {
        std::vector<png_text_entry> changed = good;
        for (png_text_entry &entry : changed) {
            if (entry.first == "Kestrova sequence text") {
                entry.second = text;
            }
        }
        // The loader captures the entries by value because it is used after this helper has
        // returned and its local vector is gone.
        return [changed](const std::string &path) { return view_from_text(changed, path); };
    };
    // "AB AB c" is a different way to write the same letters, so it is accepted: the comparison is
    // made after expansion, not on the text. "(AB)2" is valid but gives only ABAB. "(AB)2C)"
    // cannot be expanded at all, and its stray parenthesis is the seventh character, at offset 6.
    const std::pair<std::string, std::string> cases[] = {
        {"AB AB c", ""},
        {"(AB)2",
         "--from: 'x.png' holds a bad view parameter: 'Kestrova sequence text' is "
         "'(AB)2', which gives 'ABAB', not 'ABABC' of 'Kestrova sequence'"},
        {"(AB)2C)",
         "--from: 'x.png' holds a bad view parameter: 'Kestrova sequence text': "
         "--sequence: '(AB)2C)' is wrong at offset 6: this ) closes no group"},
    };
    for (const auto &[text, error] : cases) {
        const parse_outcome p =
            parse_render_options({"--from", "x.png", "out.png"}, 1, with_text(text));
        EXPECT_EQ(p.error, error) << text;
        if (error.empty()) {
            EXPECT_EQ(p.options.view.sequence, "ABABC");
            // The text comes back as the chunk has it, with its spaces and lower-case c, and is
            // not rewritten from the letters.
            EXPECT_EQ(p.options.view.sequence_text, text);
        }
    }
}

// The rate c is kept after b, to the bit, only where it is not 3, and the copied command names it
// only then: images of views without it keep their chunks and bytes.
TEST(ViewParameters, TheRateCIsKeptOnlyWhereItIsNotTheDefault) {
    // The chunk counts only if it stands directly after "Kestrova b". The test for i > 0 keeps
    // text[i - 1] inside the vector when the chunk is the first entry.
    const auto keeps_c = [](const std::vector<png_text_entry> &text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i].first == "Kestrova c") {
                return i > 0 && text[i - 1].first == "Kestrova b";
            }
        }
        return false;
    };
    render_options written;
    EXPECT_FALSE(keeps_c(view_text(written, "1.0")));
    EXPECT_EQ(render_command_line(written, "o.png").find(" --c "), std::string::npos);
    // One third has no exact decimal form. The command line must print it as 0.3333333333333333,
    // with enough digits to read back as the same double.
    written.view.c = 1.0 / 3.0;
    written.view.sequence = "ABC";
    const std::vector<png_text_entry> text = view_text(written, "1.0");
    EXPECT_TRUE(keeps_c(text));
    EXPECT_NE(render_command_line(written, "o.png").find(" --c 0.3333333333333333 "),
              std::string::npos)
        << render_command_line(written, "o.png");
    // The earlier --c 2 must give way to the stored rate, just as other options before --from do.
    const parse_outcome p =
        parse_render_options({"--c", "2", "--from", "x.png", "out.png"}, 1,
                             [&](const std::string &path) { return view_from_text(text, path); });
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.options.view.c),
              std::bit_cast<std::uint64_t>(1.0 / 3.0));
}

TEST(ViewParameters, ImagesThatHoldNoWholeViewAreRefused) {
    // A complete set of chunks for the default view is the starting point. The three helpers below
    // return altered copies and leave it unchanged, so the cases do not affect one another.
    const std::vector<png_text_entry> whole = view_text(render_options{}, "1.0");
    auto without = [&](const std::string &keyword) {
        std::vector<png_text_entry> text;
        for (const png_text_entry &entry : whole) {
            if (entry.first != keyword) {
                text.push_back(entry);
            }
        }
        return text;
    };
    auto changed = [&](const std::string &keyword, const std::string &value) {
        std::vector<png_text_entry> text = whole;
        for (png_text_entry &entry : text) {
            if (entry.first == keyword) {
                entry.second = value;
            }
        }
        return text;
    };
    // The entry is appended even when its keyword is already there, which is how the case with
    // "Kestrova a" twice is built.
    auto with = [&](png_text_entry extra) {
        std::vector<png_text_entry> text = whole;
        text.push_back(extra);
        return text;
    };
    struct refused_case {
        std::vector<png_text_entry> text;
        std::string error;
    };
    // An image counts as foreign when none of its keywords is a view parameter: the title
    // "Kestrova" is a value and does not help. Once some are present, a gap or a repeat is
    // reported by keyword. The repeat is an error in itself, so neither value is preferred.
    const refused_case cases[] = {
        {{}, "'x.png' was not written by kestrova-render: it holds no view parameters"},
        {{{"Software", "GIMP"}, {"Title", "Kestrova"}},
         "'x.png' was not written by kestrova-render: it holds no view parameters"},
        {without("Kestrova morph"), "'x.png' lacks the view parameter 'Kestrova morph'"},
        {without("Kestrova version"), "'x.png' lacks the view parameter 'Kestrova version'"},
        {without("Kestrova pixels"), "'x.png' lacks the view parameter 'Kestrova pixels'"},
        {with({"Kestrova a", "2:3"}), "'x.png' holds the view parameter 'Kestrova a' twice"},
        {changed("Kestrova pixels", "rgb"),
         "'x.png' holds a bad view parameter: 'Kestrova pixels' is 'rgb', not slots, colours or "
         "lit space"},
    };
    for (const refused_case &c : cases) {
        // view_from_text is called without the parser, so its messages lack the "--from: " in
        // front that the parser adds.
        const stored_view view = view_from_text(c.text, "x.png");
        EXPECT_EQ(view.error, c.error);
        // On failure no options are handed over, not even those read before the fault, so a caller
        // cannot apply half a view.
        EXPECT_TRUE(view.options.empty()) << c.error;
    }
    // Parameters a later version may add are left alone.
    EXPECT_EQ(view_from_text(with({"Kestrova lens", "fish-eye"}), "x.png").error, "");
}

}  // namespace
