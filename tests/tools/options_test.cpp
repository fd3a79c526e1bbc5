// Tests of kestrova-render's option parsing: defaults, every option in both spellings, the format.
#include <gtest/gtest.h>

#include <functional>

#include "tools/render_options.h"

namespace {

TEST(RenderOptions, DefaultsAreTheProgramsStartUpView) {
    const parse_outcome p = parse_render_options({"view.png"}, 6);
    ASSERT_EQ(p.error, "");
    const render_options &o = p.options;
    EXPECT_EQ(o.width, 384);
    EXPECT_EQ(o.height, 384);
    EXPECT_EQ(o.a_min, 2.0);
    EXPECT_EQ(o.a_max, 4.0);
    EXPECT_EQ(o.b_min, 2.0);
    EXPECT_EQ(o.b_max, 4.0);
    EXPECT_EQ(o.iterations, 16);
    EXPECT_EQ(o.morph, 1.0);
    EXPECT_EQ(o.first_x, 0.5);
    EXPECT_EQ(o.contrast, 128.0);
    EXPECT_EQ(o.palette, 0);
    EXPECT_EQ(o.threads, 6);
    EXPECT_FALSE(o.slots);
    EXPECT_EQ(o.format, image_format::png);
    EXPECT_EQ(o.output, "view.png");
}

TEST(RenderOptions, EachOptionSetsItsOwnValue) {
    struct option_case {
        std::vector<std::string> args;
        std::function<bool(const render_options &)> holds;
    };
    const option_case cases[] = {
        {{"--size", "640x480"}, [](auto &o) { return o.width == 640 && o.height == 480; }},
        {{"--size=1x16384"}, [](auto &o) { return o.width == 1 && o.height == 16384; }},
        {{"--a", "-1.5:2e0"},
         [](auto &o) { return o.a_min == -1.5 && o.a_max == 2.0 && o.b_min == 2.0; }},
        {{"--b=3.25:3.5"},
         [](auto &o) { return o.b_min == 3.25 && o.b_max == 3.5 && o.a_min == 2.0; }},
        {{"--iterations", "1024"}, [](auto &o) { return o.iterations == 1024; }},
        {{"--iterations=0"}, [](auto &o) { return o.iterations == 0; }},
        {{"--morph", "-0.75"}, [](auto &o) { return o.morph == -0.75 && o.first_x == 0.5; }},
        {{"--first-x=0.125"}, [](auto &o) { return o.first_x == 0.125 && o.morph == 1.0; }},
        {{"--contrast", "0"}, [](auto &o) { return o.contrast == 0.0; }},
        {{"--palette=3"}, [](auto &o) { return o.palette == 3; }},
        {{"--threads", "64"}, [](auto &o) { return o.threads == 64; }},
        {{"--slots"}, [](auto &o) { return o.slots; }},
        {{"--format", "pgm"}, [](auto &o) { return o.format == image_format::pgm; }},
    };
    for (const option_case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("out.png");
        const parse_outcome p = parse_render_options(args, 1);
        EXPECT_EQ(p.error, "") << c.args.front();
        EXPECT_TRUE(c.holds(p.options)) << c.args.front();
    }
}

TEST(RenderOptions, FormatFollowsTheOutputUnlessGiven) {
    struct format_case {
        std::vector<std::string> args;
        image_format format;
    };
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
        EXPECT_EQ(p.options.output, c.args.back());
    }
}

TEST(RenderOptions, HelpAndVersionNeedNoOutput) {
    EXPECT_TRUE(parse_render_options({"--help"}, 1).options.help);
    EXPECT_TRUE(parse_render_options({"--version"}, 1).options.version);
    EXPECT_EQ(parse_render_options({"--version"}, 1).error, "");
}

}  // namespace
