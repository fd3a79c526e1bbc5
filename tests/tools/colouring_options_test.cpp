// Tests of a colouring on kestrova-render's command line: the text forms of colours and stops,
// each option's limits, the checks between options, and the colouring an image keeps.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/colour_presets.h"
#include "tools/colour_text.h"
#include "tools/render_options.h"
#include "tools/view_parameters.h"

namespace {

// Joins count equal colours with commas and no positions, so they read as evenly spaced: 3 gives
// #102030,#102030,#102030. A count of 0 gives an empty text. One side of the sum must be a
// std::string, as two C strings cannot be added.
std::string stop_list(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i == 0 ? "" : ",") + std::string("#102030");
    }
    return text;
}

// Positions are read as written, to the bit, and print back to a text that reads as the same
// stops; evenly spaced stops print as bare colours whichever way they were given.
TEST(ColourText, StopsReadAndPrintBackExactly) {
    // text is what a user writes, stops what it must read as, and printed the one form it prints
    // back as, which can differ in letter case and in how positions are given.
    struct stops_case {
        std::string text;
        std::vector<colour_stop> stops;
        std::string printed;
    };
    // Four bare colours lie at 0, 1/3, 2/3 and 1. Stops placed at 0 and 1 are evenly spaced too,
    // so they print bare. -0 reads as plain 0, equal positions may stand side by side, and
    // 0.30000000000000004 is the double 0.1 + 0.2, which needs all 17 digits to read back. 5e-324
    // is the smallest double above 0. The first stop need not lie at 0, nor the last at 1.
    const stops_case cases[] = {
        {"#000000,#FFFFFF", {{0.0, {0, 0, 0}}, {1.0, {255, 255, 255}}}, "#000000,#ffffff"},
        {"#ff0000,#00Ff00,#0000ff",
         {{0.0, {255, 0, 0}}, {0.5, {0, 255, 0}}, {1.0, {0, 0, 255}}},
         "#ff0000,#00ff00,#0000ff"},
        {"#123456,#abcdef,#000000,#ffffff",
         {{0.0, {0x12, 0x34, 0x56}},
          {1.0 / 3.0, {0xab, 0xcd, 0xef}},
          {2.0 / 3.0, {0, 0, 0}},
          {1.0, {255, 255, 255}}},
         "#123456,#abcdef,#000000,#ffffff"},
        {"#000000@0,#ffffff@1", {{0.0, {0, 0, 0}}, {1.0, {255, 255, 255}}}, "#000000,#ffffff"},
        {"#000000@-0,#808080@0.30000000000000004,#808080@0.30000000000000004,#ffffff@0.9",
         {{0.0, {0, 0, 0}},
          {0.1 + 0.2, {128, 128, 128}},
          {0.1 + 0.2, {128, 128, 128}},
          {0.9, {255, 255, 255}}},
         "#000000@0,#808080@0.30000000000000004,#808080@0.30000000000000004,#ffffff@0.9"},
        {"#010203@5e-324,#040506@1e0",
         {{5e-324, {1, 2, 3}}, {1.0, {4, 5, 6}}},
         "#010203@5e-324,#040506@1"},
        {"none", {}, "none"},
    };
    for (const stops_case &c : cases) {
        const auto stops = parse_stops(c.text);
        // none reads as a value with an empty list, not as a failure, so has_value() holds for it
        // as well.
        ASSERT_TRUE(stops.has_value()) << c.text;
        ASSERT_EQ(stops->size(), c.stops.size()) << c.text;
        for (std::size_t i = 0; i < c.stops.size(); ++i) {
            // Comparing bits tells -0.0 from 0.0, which == does not, and leaves no room for a
            // rounding in the last place.
            EXPECT_EQ(std::bit_cast<std::uint64_t>((*stops)[i].position),
                      std::bit_cast<std::uint64_t>(c.stops[i].position))
                << c.text << " stop " << i;
            EXPECT_EQ((*stops)[i].colour, c.stops[i].colour) << c.text << " stop " << i;
        }
        EXPECT_EQ(stops_text(*stops), c.printed);
        // Positions left out of the printed text because the stops are evenly spaced must come
        // back as the same doubles, such as 1/3.
        EXPECT_EQ(parse_stops(stops_text(*stops)), stops) << c.printed;
    }
    // The longest list is taken and prints back unchanged; one stop more is refused in the test of
    // bad values.
    const auto most = parse_stops(stop_list(colouring::max_stops));
    ASSERT_TRUE(most.has_value());
    EXPECT_EQ(stops_text(*most), stop_list(colouring::max_stops));
}

// Every bad value is refused with the option's rule, limits included, and --help states them.
TEST(ColouringOptions, BadValuesAreRefusedWithTheirLimits) {
    // The text starts at the colon and stops before the value, so one rule serves both gradient
    // options, with the option's name put in front and the quoted value behind.
    const std::string stops_rule =
        ": expected 2 to 64 colours #rrggbb, comma-separated, evenly spaced, or each with its "
        "position from 0 to 1, #rrggbb@0.25, none below the one before; or none, got ";
    const std::string relief_rule =
        "--relief: expected AZIMUTH,ALTITUDE,STRENGTH with AZIMUTH from 0 to 360, ALTITUDE from 0 "
        "to 90 and STRENGTH from 0 to 1, got ";
    struct bad_case {
        std::string option;
        std::string value;
        std::string error;
    };
    std::vector<bad_case> cases;
    // Among the faults are too few stops, an empty item at either end, malformed colours, bare and
    // placed stops mixed, and positions that fall or leave 0 to 1. nan needs its own care:
    // comparisons with it are false, so a test for below 0 or above 1 lets it by. None is refused
    // because the word is taken in lower case alone.
    for (const std::string &stops :
         {std::string(), std::string("#000000"), std::string("#000000,"), std::string(",#000000"),
          std::string("#000000,#fff"), std::string("#000000,ffffff"),
          std::string("#000000,#gggggg"), std::string("#000000, #ffffff"),
          std::string("#000000,#ffffff@0.5"), std::string("#000000@0,#ffffff"),
          std::string("#000000@0.5,#ffffff@0.25"), std::string("#000000@0,#ffffff@1.5"),
          std::string("#000000@-0.1,#ffffff@1"), std::string("#000000@0,#ffffff@nan"),
          std::string("#000000@0,#ffffff@"), std::string("#000000@0,#ffffff@+1"),
          std::string("#000000@0@0,#ffffff@1"), std::string("None")}) {
        cases.push_back(
            {"--order-colours", stops, "--order-colours" + stops_rule + "'" + stops + "'"});
    }
    cases.push_back({"--chaos-colours", "#000000", "--chaos-colours" + stops_rule + "'#000000'"});
    // Names are matched exactly, so a capital, a longer word, an empty value and the other
    // spelling of equalise are refused.
    for (const std::string mapping : {"Linear", "exponential", "", "equalize"}) {
        cases.push_back({"--mapping", mapping,
                         "--mapping: expected linear, exp or equalise, got '" + mapping + "'"});
    }
    // -1 and 1025 lie just outside the limits. Cycles are whole, so 1.5 is refused although it is
    // within range, and 2x is refused because the whole text must be the number.
    for (const std::string cycles : {"-1", "1025", "1.5", "", "2x"}) {
        cases.push_back({"--cycles", cycles,
                         "--cycles: expected a number from 0 to 1024, got '" + cycles + "'"});
    }
    // Each of the three ranges is tried below and above with the other two numbers valid, so that
    // one alone is at fault. A wrong count of numbers, infinity, NaN and a space get the same
    // message.
    for (const std::string relief :
         {"315,45", "315,45,0.5,1", "-1,45,0.5", "360.5,45,0.5", "0,-1,0.5", "0,90.5,0.5",
          "0,45,-0.1", "0,45,1.5", "inf,45,0.5", "0,45,nan", "0, 45,0.5", ""}) {
        cases.push_back({"--relief", relief, relief_rule + "'" + relief + "'"});
    }
    for (const std::string colour : {"#00000", "#0000000", "000000", "#00000g", ""}) {
        cases.push_back({"--nan-colour", colour,
                         "--nan-colour: expected a colour #rrggbb, got '" + colour + "'"});
    }
    // Each bad value comes with a valid output name, so the error is the value's own.
    for (const bad_case &c : cases) {
        EXPECT_EQ(parse_render_options({c.option, c.value, "out.png"}, 1).error, c.error);
    }
    // 65 colours are one over the limit. The start of the message is compared, which holds the
    // rule; the long value quoted after it is left out.
    EXPECT_TRUE(
        parse_render_options({"--chaos-colours", stop_list(colouring::max_stops + 1), "out.png"}, 1)
            .error.starts_with("--chaos-colours" + stops_rule));
    // A newline on either side makes each text match a whole line of the help, so a changed limit
    // or default, or words added at either end, fails the search.
    const std::string usage = render_usage();
    for (const std::string line :
         {"  --order-colours S  the gradient of order, exponents up to 0: 2 to 64 stops, as "
          "#rrggbb evenly",
          "  --cycles K         run each gradient K times over its side, 0 to 1024 (default 0: "
          "once)",
          "                     azimuth 0 to 360, altitude 0 to 90, strength 0 to 1 (default "
          "315,45,0: none)",
          "  --nan-colour C     the colour #rrggbb of an exponent that is not a number (default "
          "#000000)"}) {
        EXPECT_NE(usage.find("\n" + line + "\n"), std::string::npos) << line;
    }
}

// The values at the ends of each rule are taken.
TEST(ColouringOptions, EachOptionSetsItsPartOfTheColouring) {
    // --order-colours is given twice, and the second list replaces the first entirely: three
    // stops, with none added to the earlier two. Capital hex digits read like small ones, so
    // #7F7f7f is 127, 127, 127.
    const parse_outcome p = parse_render_options(
        {"--palette", "2", "--order-colours", "#ffff00,#000000", "--order-colours",
         "#FFFF00@0,#800000@0.25,#000000@1", "--chaos-colours", "#000080,#00ffff", "--mapping",
         "equalise", "--cycles", "1024", "--relief", "360,90,1", "--nan-colour", "#7F7f7f",
         "out.png"},
        1);
    // A failed parse ends the test here, since its options are read below.
    ASSERT_EQ(p.error, "");
    const colouring &c = p.options.view.colours;
    EXPECT_EQ(c.order, (std::vector<colour_stop>{
                           {0.0, {255, 255, 0}}, {0.25, {128, 0, 0}}, {1.0, {0, 0, 0}}}));
    EXPECT_EQ(c.chaos, (std::vector<colour_stop>{{0.0, {0, 0, 128}}, {1.0, {0, 255, 255}}}));
    EXPECT_EQ(c.mapping, colour_mapping::equalise);
    // 1024 cycles and a relief of 360, 90 and 1 are the tops of their ranges and are kept as
    // given: an azimuth of 360 is not wrapped round to 0.
    EXPECT_EQ(c.cycles, 1024);
    EXPECT_EQ(c.relief, (relief_light{360.0, 90.0, 1.0}));
    EXPECT_EQ(c.nan_colour, (rgb_triple{127, 127, 127}));
    // Gradients do not clear the palette; the view keeps both.
    EXPECT_EQ(p.options.view.palette, 2);

    // The lower ends. A relief of strength 0 still keeps its azimuth and altitude of 0 and does
    // not fall back to the default 315 and 45.
    const parse_outcome low = parse_render_options(
        {"--order-colours", "#000000,#ffffff", "--chaos-colours", "#000000,#ffffff", "--mapping",
         "exp", "--cycles", "0", "--relief", "0,0,0", "out.png"},
        1);
    ASSERT_EQ(low.error, "");
    EXPECT_EQ(low.options.view.colours.mapping, colour_mapping::exp);
    EXPECT_EQ(low.options.view.colours.relief, (relief_light{0.0, 0.0, 0.0}));
}

// A preset sets the whole colouring (and a classic palette its palette too), and the options
// after it change it; every preset of the table is one the options take and keep.
TEST(ColouringOptions, APresetSetsTheWholeColouring) {
    // --cycles 9 and the black to white gradient come before --colouring, which overwrites both.
    // --relief comes after it and replaces the preset's relief alone.
    const parse_outcome markus = parse_render_options(
        {"--palette", "2", "--cycles", "9", "--order-colours", "#000000,#ffffff", "--colouring",
         "Markus", "--relief", "10,20,0.5", "out.png"},
        1);
    ASSERT_EQ(markus.error, "");
    colouring expected = find_colour_preset("Markus")->colours;
    // If the preset were the default colouring, the equality below would not show that its
    // gradients had been set.
    ASSERT_FALSE(expected.is_default());
    expected.relief = {10.0, 20.0, 0.5};
    EXPECT_EQ(markus.options.view.colours, expected);
    EXPECT_EQ(markus.options.view.palette, 2) << "a gradient keeps the palette";

    // A classic name clears the gradients that Markus set and chooses a palette. The names count
    // from 1 and view.palette from 0, so Palette4 is 3.
    const parse_outcome classic =
        parse_render_options({"--colouring", "Markus", "--colouring", "Palette4", "out.png"}, 1);
    ASSERT_EQ(classic.error, "");
    EXPECT_EQ(classic.options.view.colours, colouring{});
    EXPECT_EQ(classic.options.view.palette, 3);

    // Names are matched as written, so another case or a trailing space is refused. The message
    // lists the names, so this text has to follow when they change.
    for (const std::string name : {"markus", "Palette5", "", "Markus "}) {
        EXPECT_EQ(parse_render_options({"--colouring", name, "out.png"}, 1).error,
                  "--colouring: expected Palette1, Palette2, Palette3, Palette4, Markus, Ember, "
                  "Glacier, Verdigris, Sepia, Aurora or Opal, got '" +
                      name + "'");
    }
    // Each preset goes from its name to a view, from the view to an image's text, and back through
    // --from. A preset with a value that the text cannot hold, or that is past an option's limit,
    // fails here.
    for (const colour_preset &preset : colour_presets()) {
        const std::string name(preset.name);
        const parse_outcome p = parse_render_options({"--colouring", name, "out.png"}, 1);
        ASSERT_EQ(p.error, "") << name;
        const std::vector<png_text_entry> text = view_text(p.options, "1.0");
        // Takes the place of reading a file, so x.png need not exist. It holds text by reference
        // and so must not outlive this turn of the loop.
        const view_loader from_text = [&](const std::string &path) {
            return view_from_text(text, path);
        };
        const parse_outcome read =
            parse_render_options({"--from", "x.png", "out.png"}, 1, from_text);
        ASSERT_EQ(read.error, "") << name;
        EXPECT_EQ(read.options.view, p.options.view) << name;
    }
}

// What a colouring cannot go with is one line naming both sides.
TEST(ColouringOptions, ConflictsWithOtherOptionsAreOneLine) {
    const std::vector<std::string> gradients{"--order-colours", "#000000,#ffffff",
                                             "--chaos-colours", "#000080,#ffff00"};
    // The gradients go in front, so what a case adds comes later and can override them, as
    // --chaos-colours none does.
    auto with_gradients = [&](std::vector<std::string> args) {
        args.insert(args.begin(), gradients.begin(), gradients.end());
        return args;
    };
    struct conflict_case {
        std::vector<std::string> args;
        std::string error;
    };
    // The checks look at the colouring that results, not at which options were seen: both
    // gradients followed by --chaos-colours none give the same error as --order-colours alone. The
    // mapping, cycles, relief and NaN colour are refused without gradients, even beside --palette.
    // PGM is refused whether it comes from the name out.pgm or from --format with - as the output.
    const conflict_case cases[] = {
        {{"--order-colours", "#000000,#ffffff", "out.png"},
         "--order-colours goes with --chaos-colours: a colouring has a gradient on each side, or "
         "none"},
        {{"--chaos-colours", "#000000,#ffffff", "out.png"},
         "--chaos-colours goes with --order-colours: a colouring has a gradient on each side, or "
         "none"},
        {with_gradients({"--chaos-colours", "none", "out.png"}),
         "--order-colours goes with --chaos-colours: a colouring has a gradient on each side, or "
         "none"},
        {{"--mapping", "exp", "out.png"},
         "--mapping colours with gradients: give --order-colours and --chaos-colours with it"},
        {{"--relief", "0,45,1", "out.png"},
         "--relief colours with gradients: give --order-colours and --chaos-colours with it"},
        {{"--cycles", "3", "--palette", "1", "out.png"},
         "--cycles colours with gradients: give --order-colours and --chaos-colours with it"},
        {{"--nan-colour", "#ffffff", "out.png"},
         "--nan-colour colours with gradients: give --order-colours and --chaos-colours with it"},
        {with_gradients({"--slots", "out.png"}),
         "--slots writes the slots, which a colouring does not colour: give --colouring with a "
         "palette's name (Palette1 to Palette4) with it"},
        {with_gradients({"out.pgm"}),
         "--format pgm writes grey images, and a colouring is in colour: use --format png"},
        {with_gradients({"--palette", "3", "--format", "pgm", "-"}),
         "--format pgm writes grey images, and a colouring is in colour: use --format png"},
    };
    for (const conflict_case &c : cases) {
        EXPECT_EQ(parse_render_options(c.args, 1).error, c.error)
            << ::testing::PrintToString(c.args);
    }
    // Taken back, the gradients leave the slots free again.
    EXPECT_EQ(parse_render_options(with_gradients({"--order-colours", "none", "--chaos-colours",
                                                   "none", "--slots", "out.pgm"}),
                                   1)
                  .error,
              "");
}

// The keywords of an image's text chunks, in order.
std::vector<std::string> keywords(const std::vector<png_text_entry> &text) {
    // A repeated keyword is kept, so comparing with an exact list also catches a chunk written
    // twice.
    std::vector<std::string> names;
    for (const png_text_entry &entry : text) {
        names.push_back(entry.first);
    }
    return names;
}

// A colouring is kept in the image's text and the copied command, each part only when it is not
// the default, and read back exactly, whatever the options before --from said.
TEST(ColouringOptions, ImagesAndCommandsKeepTheColouringExactly) {
    // The mapping and the NaN colour stay at their defaults while the other parts are set, so the
    // text must hold some of the colouring's chunks and leave out the rest.
    render_options written;
    written.view.palette = 1;
    // 0.1 + 0.2 here and 1.0 / 3.0 in the relief have no short decimal form, so a text with too
    // few digits would read back as another double.
    written.view.colours.order = {{0.0, {255, 255, 0}}, {0.1 + 0.2, {1, 2, 3}}, {1.0, {0, 0, 0}}};
    written.view.colours.chaos = {{0.0, {0, 0, 128}}, {1.0, {0, 255, 255}}};
    written.view.colours.cycles = 7;
    written.view.colours.relief = {1.0 / 3.0, 45.0, 0.25};
    const std::vector<png_text_entry> text = view_text(written, "1.0");
    // There is no chunk for the mapping or the NaN colour. The palette keeps its chunk even with
    // gradients set, since the view holds both.
    const std::vector<std::string> expected{"Software",
                                            "Kestrova version",
                                            "Kestrova size",
                                            "Kestrova a",
                                            "Kestrova b",
                                            "Kestrova iterations",
                                            "Kestrova morph",
                                            "Kestrova first x",
                                            "Kestrova contrast",
                                            "Kestrova palette",
                                            "Kestrova order colours",
                                            "Kestrova chaos colours",
                                            "Kestrova cycles",
                                            "Kestrova relief",
                                            "Kestrova threads",
                                            "Kestrova pixels"};
    EXPECT_EQ(keywords(text), expected);
    const view_loader from_text = [&](const std::string &path) {
        return view_from_text(text, path);
    };
    // The mapping and NaN colour given before --from have no counterpart in the text, so --from
    // has to put them back to their defaults. Setting just the parts it finds chunks for would
    // leave exp and #ffffff in the view.
    const parse_outcome read = parse_render_options(
        {"--mapping", "exp", "--nan-colour", "#ffffff", "--order-colours", "#000000,#ffffff",
         "--chaos-colours", "#000000,#ffffff", "--from", "x.png", "out.png"},
        1, from_text);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.options.view, written.view);
    // The bits are compared as well as the views, so the third must come back as the very same
    // double.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read.options.view.colours.relief.azimuth),
              std::bit_cast<std::uint64_t>(1.0 / 3.0));

    // An image of the default colouring holds none of its chunks and takes a colouring away.
    render_options plain;
    const std::vector<png_text_entry> plain_text = view_text(plain, "1.0");
    for (const std::string &keyword : keywords(plain_text)) {
        EXPECT_EQ(keyword.find("colour"), std::string::npos) << keyword;
    }
    const view_loader from_plain = [&](const std::string &path) {
        return view_from_text(plain_text, path);
    };
    // The plain image's text says nothing of colours, and that silence means the default: the
    // gradients and relief given before --from must not survive it.
    const parse_outcome cleared = parse_render_options(
        {"--order-colours", "#000000,#ffffff", "--chaos-colours", "#000000,#ffffff", "--relief",
         "0,45,1", "--from", "x.png", "out.png"},
        1, from_plain);
    ASSERT_EQ(cleared.error, "");
    EXPECT_EQ(cleared.options.view.colours, colouring{});

    // The copied command renders the same view.
    std::vector<std::string> words;
    const std::string line = render_command_line(written, "out.png");
    // Splitting at spaces serves because no word of this command holds one. The first word,
    // kestrova-render, ends at 15, so the next search starts at 16. For the last word find gives
    // npos, which min cuts down to the line's size, and space + 1 then ends the loop.
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t space = std::min(line.find(' ', at), line.size());
        // The only quotes are those around a colour, which starts with the shell's '#'.
        std::string word = line.substr(at, space - at);
        // A shell would strip the quotes before the program saw its arguments, and the parser
        // expects bare words, so they are taken out here.
        std::erase(word, '\'');
        words.push_back(word);
        at = space + 1;
    }
    // The parser takes the arguments without the program's name, so the first word is checked and
    // then removed.
    ASSERT_EQ(words.front(), "kestrova-render");
    words.erase(words.begin());
    const parse_outcome again = parse_render_options(words, 1);
    ASSERT_EQ(again.error, "") << line;
    EXPECT_EQ(line.find("--mapping"), std::string::npos) << "a default is left out: " << line;
    // Equality of the views also covers what the line leaves out: the defaults the parser starts
    // from must be the ones the writer skipped.
    EXPECT_EQ(again.options.view, written.view) << line;
}

}  // namespace
