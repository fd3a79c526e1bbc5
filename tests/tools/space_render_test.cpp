// Tests of --render3d and --mesh run as a person runs kestrova-render: a picture renders again from
// its text byte for byte, its bands stitch to it, a turntable's frame is the picture at its
// azimuth, and bad input is refused in one line with nothing written. The meshes are read back by
// space_mesh_test.py.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/tools/decoded_image.h"
#include "tests/tools/render_process.h"

namespace {

namespace fs = std::filesystem;

// An ASSERT in a void helper leaves only the helper: after a failed run the calling test goes on
// to its next line, so the first message, with the arguments and standard error, is the one to
// read.
void render(const std::vector<std::string> &args, const fs::path &directory) {
    const kestrova_test::run_result r = run_render(args, directory);
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(args) << ": " << r.err;
}

// A small picture of BCABA's solid with every setting away from its default.
std::vector<std::string> picture_args(const std::string &output) {
    // The output name stays last, since the band test inserts options just before it. The azimuth
    // of 20 is the base of the turntable test's 155, and 60x44 that of the pixel counts below, so
    // they change together.
    return {"--render3d", "--size",       "60x44", "--c",        "2.2:4", "--a",
            "2:3.9",      "--iterations", "48",    "--sequence", "BCABA", "--warm-up",
            "16",         "--threshold",  "-0.6",  "--azimuth",  "20",    "--elevation",
            "35",         "--distance",   "2.6",   "--fov",      "45",    "--light",
            "200:30",     "--threads",    "3",     output};
}

TEST(SpacePicture, RendersAgainFromItsTextByteForByteAndShowsALitSurface) {
    const scratch_directory dir;
    render(picture_args("picture.png"), dir.path());
    // Only the input and output names are given, so equal bytes mean that the text in picture.png
    // carries the settings that shaped it, and that again.png stores the same text in turn.
    render({"--from", "picture.png", "again.png"}, dir.path());
    const std::string picture = read_file(dir.path() / "picture.png");
    EXPECT_EQ(read_file(dir.path() / "again.png"), picture);
    // Each setting reaches the pixels: the default camera gives another picture.
    render({"--from", "picture.png", "--azimuth", "35", "turned.png"}, dir.path());
    // Decoded pixels are compared because the files would differ by the azimuth in their text
    // alone.
    EXPECT_NE(decode_png(read_file(dir.path() / "turned.png"), 3).pixels,
              decode_png(read_file(dir.path() / "picture.png"), 3).pixels);

    const std::vector<unsigned char> rgb =
        decode_png(read_file(dir.path() / "picture.png"), 3).pixels;
    // Three bytes a pixel make 7920. The check is fatal because the loop below reads rgb[i + 2],
    // which stays in bounds only for a multiple of three.
    ASSERT_EQ(rgb.size(), 60u * 44u * 3u);
    std::set<std::tuple<int, int, int>> colours;
    int background = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        colours.emplace(rgb[i], rgb[i + 1], rgb[i + 2]);
        // The comparison yields 0 or 1, so this counts the pixels of exactly the colour 24, 26,
        // 32.
        background += rgb[i] == 24 && rgb[i + 1] == 26 && rgb[i + 2] == 32;
    }
    // The solid covers part of the picture, shaded by its normals.
    EXPECT_GT(background, 60 * 44 / 10);
    // Of 2640 pixels, more than 264 and fewer than 2376 must be background: an empty picture
    // fails, and so does one the solid fills.
    EXPECT_LT(background, 60 * 44 * 9 / 10);
    // The set holds distinct colours, background included: a solid in one flat colour would give
    // two.
    EXPECT_GT(colours.size(), 100u);
}

TEST(SpacePicture, BandsStitchToTheWholePictureSupersampledOrNot) {
    for (const char *supersample : {"1", "2"}) {
        const scratch_directory dir;
        std::vector<std::string> args = picture_args("whole.png");
        // end() - 1 is the output name, so the option lands before it.
        args.insert(args.end() - 1, {"--supersample", supersample});
        render(args, dir.path());
        std::vector<std::string> stitch = {"--stitch", "stitched.png"};
        // The bands are made and stitched in the order 2, 0, 1, so a stitch that merely joined its
        // arguments in turn would fail.
        for (const char *band : {"2/3", "0/3", "1/3"}) {
            const std::string name = "band-" + std::string(1, band[0]) + ".png";
            // The band takes its settings, supersampling too, from the text of whole.png.
            render({"--from", "whole.png", "--band", band, name}, dir.path());
            stitch.push_back(name);
        }
        render(stitch, dir.path());
        // Whole files are compared, so the stitched picture must also store the text of the whole,
        // with no trace of the bands.
        EXPECT_EQ(read_file(dir.path() / "stitched.png"), read_file(dir.path() / "whole.png"))
            << "--supersample " << supersample;
    }
}

TEST(SpacePicture, ATurntableFrameIsThePictureAtItsAzimuth) {
    const scratch_directory dir;
    render(picture_args("still.png"), dir.path());
    // %d becomes the frame's number, 0 to 7. Eight frames make steps of 360 / 8 = 45 degrees, and
    // frame 0 has not turned yet, hence its equality with the still.
    render({"--from", "still.png", "--frames", "8", "turn-%d.png"}, dir.path());
    EXPECT_EQ(read_file(dir.path() / "turn-0.png"), read_file(dir.path() / "still.png"));
    // Frame 3 of 8 is three eighths of the way round: azimuth 20 + 135.
    render({"--from", "still.png", "--azimuth", "155", "at-155.png"}, dir.path());
    // Equal bytes cover the text too: a frame is stored as a still at its own azimuth.
    EXPECT_EQ(read_file(dir.path() / "turn-3.png"), read_file(dir.path() / "at-155.png"));
}

TEST(SpaceOptions, BadOptionsAreRefusedInOneLineWithStatusTwoAndNothingWritten) {
    const std::vector<std::string> box = {"--c", "2:4"};
    // `error` leaves out the program's name before the message and the pointer to --help after it;
    // the loop adds both.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--render3d", "p.png"}, "--render3d needs --c C_MIN:C_MAX, the rates c of its box"},
        {{"--render3d", "--c", "3:3", "p.png"},
         "--render3d needs a box: --a, --b and --c with each MIN below its MAX"},
        {{"--render3d", "--c", "2:4", "--a", "9:10", "p.png"},
         "--render3d: the box of rates, clamped to 1e-307 to 8, needs each lower end below its "
         "upper end"},
        {{"--render3d", "--c", "2:4", "--fov", "180", "p.png"},
         "--render3d: the field of view must lie between 0 and 180 degrees"},
        {{"--render3d", "--c", "2:4", "--distance", "0", "p.png"},
         "--render3d: the camera's distance must be above 0 and at most 1e6 half-diagonals"},
        {{"--render3d", "--c", "2:4", "--format", "pgm", "p.pgm"},
         "--render3d draws in colour: use --format png"},
        {{"--render3d", "--c", "2:4", "--slots", "p.png"},
         "--render3d draws no slots or exponents: --slots, --exponents and --colour-from cannot "
         "go with it"},
        {{"--render3d", "--c", "2:4", "--volume", "8x8x8", "p.png"},
         "--volume goes with --mesh: --render3d marches the field itself"},
        {{"--render3d", "--c", "2:4", "--frames", "4", "--to", "2:3,2:3", "p%d.png"},
         "--to cannot go with --render3d, whose --frames turn the camera round the box"},
        {{"--azimuth", "10", "p.png"}, "--azimuth goes with --render3d or --mesh"},
        {{"--threshold", "-1", "p.png"}, "--threshold goes with --render3d or --mesh"},
        {{"--mesh", "--c", "2:4", "m.ply"},
         "--mesh needs --volume N1xN2xN3, the lattice its surface is found on"},
        {{"--mesh", "--volume", "8x8x8", "m.ply"},
         "--volume needs --c C_MIN:C_MAX, the range of "
         "its slices of c"},
        {{"--mesh", "--volume", "8x8x8", "--c", "2:4", "m.obj"},
         "--mesh: OUTPUT 'm.obj' must end in .ply or .stl, the mesh's format"},
        {{"--mesh", "--volume", "8x8x8", "--c", "2:4", "--vertex-colours", "m.stl"},
         "--vertex-colours: an STL file holds no colours: write a .ply"},
        {{"--mesh", "--volume", "8x8x8", "--c", "2:4", "--band", "0/2", "m.ply"},
         "--band cannot go with --mesh, which writes one whole mesh: the volume's bands go to "
         ".npy files"},
        {{"--mesh", "--volume", "8x8x1", "--c", "2:4", "m.ply"},
         "--mesh: the c axis needs two rates or more"},
        {{"--vertex-colours", "p.png"}, "--vertex-colours goes with --mesh"},
        {{"--volume-from", "v.npy", "p.png"}, "--volume-from goes with --mesh"},
        {{"--mesh", "--volume", "8x8x8", "--c", "2:4", "--volume-from", "v.npy", "m.ply"},
         "--volume-from: cannot read 'v.npy': No such file or directory"},
    };
    for (const auto &c : cases) {
        // A new directory for each case keeps one case's files out of another's entries, and
        // leaves v.npy missing, as the last case needs.
        const scratch_directory dir;
        const kestrova_test::run_result r = run_render(c.args, dir.path());
        const std::string name = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 2) << name;
        // Bad arguments point to --help; a file that cannot be read says so alone.
        const std::string help =
            c.error.starts_with("--volume-from: cannot") ? "" : " (see --help)";
        // The whole of standard error is compared, so a second line fails the case as surely as a
        // wrong message.
        EXPECT_EQ(r.err, "kestrova-render: " + c.error + help + "\n") << name;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << name;
    }
}

}  // namespace
