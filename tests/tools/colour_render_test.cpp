// Tests of kestrova-render's colourings: each pixel's colour from its exponent, the image that
// keeps its colouring, and --colour-from, which colours an exponent field written before.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/srgb.h"
#include "tests/tools/decoded_image.h"
#include "tests/tools/render_process.h"
#include "tools/png_text.h"

namespace {

namespace fs = std::filesystem;

// A view with order, chaos and NaN among its pixels.
const std::vector<std::string> mixed_view = {
    "--a", "3.4:4", "--b", "2.5:3.4", "--iterations", "64", "--contrast", "300", "--threads", "3"};
// Order's middle stop sits at 0.3 as written, while chaos's bare colours are spaced evenly, so
// #2040ff lies at 0.5. Both sides are given because the options refuse a gradient on one side
// alone.
const std::vector<std::string> gradients = {"--order-colours", "#ffff00@0,#804000@0.3,#000000@1",
                                            "--chaos-colours", "#000020,#2040ff,#ffffff"};

// Takes args by value and appends the parts in order, so the caller's list is unchanged and a
// shared view can be reused. Order matters: what is joined last comes last on the command line,
// where OUTPUT goes and where a later option overrides an earlier one.
std::vector<std::string> joined(std::vector<std::string> args,
                                const std::vector<std::vector<std::string>> &more) {
    for (const auto &part : more) {
        args.insert(args.end(), part.begin(), part.end());
    }
    return args;
}

// Relative file names in args are resolved in directory, and the tests then read them under
// dir.path(). A failed ASSERT leaves this function but not the calling test, which goes on to its
// own checks.
void render(const std::vector<std::string> &args, const fs::path &directory) {
    const kestrova_test::run_result r = run_render(args, directory);
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(args) << ": " << r.err;
}

// The values of a .npy array as --exponents writes it (a header of 64-byte blocks).
std::vector<double> npy_values(const fs::path &file) {
    const std::string bytes = read_file(file);
    // The ten bytes are the magic string (6), the version (2) and the header length (2). Anything
    // shorter has no bytes 8 and 9 to read, and the empty result then fails the caller's size
    // check.
    if (bytes.size() < 10) {
        return {};
    }
    // The header length is little-endian, and the casts keep a byte above 127 from turning
    // negative where char is signed. A 128-byte header has length 118, bytes 0x76 0x00, so the
    // data starts at 10 + 118 = 128.
    const std::size_t start =
        10 + (static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8);
    // The division drops a trailing part of a value, so a truncated array shows as too few values.
    std::vector<double> values((bytes.size() - start) / sizeof(double));
    // Copying avoids reading doubles at an address that may not be aligned for them. The bytes are
    // taken in the machine's own order, which must be little-endian to match '<f8' data.
    std::memcpy(values.data(), bytes.data() + start, values.size() * sizeof(double));
    return values;
}

// Gradients of one colour each: a pixel is red for order, blue for chaos, green for NaN,
// whatever the mapping and cycles, exactly where its exponent says.
TEST(ColourRender, EachPixelIsColouredBySignOfItsExponent) {
    scratch_directory dir;
    for (const std::string mapping : {"linear", "exp", "equalise"}) {
        // With both stops of a gradient alike, every position on it has the same colour, so
        // neither the mapping nor two cycles can move a pixel off pure red or blue. The image and
        // the array come from one run, so pixel i and lambda[i] belong together.
        render(joined(mixed_view,
                      {{"--size", "23x17", "--order-colours", "#ff0000,#ff0000", "--chaos-colours",
                        "#0000ff@0,#0000ff@1", "--nan-colour", "#00ff00", "--mapping", mapping,
                        "--cycles", "2", "--exponents", "lambda.npy", "signs.png"}}),
               dir.path());
        const decoded_image signs = decode_png(read_file(dir.path() / "signs.png"), 3);
        const std::vector<unsigned char> &pixels = signs.pixels;
        const std::vector<double> lambda = npy_values(dir.path() / "lambda.npy");
        // Both sizes are fatal checks because the loop below indexes pixels and lambda without
        // bounds checks: 391 pixels of 3 bytes against 391 exponents.
        ASSERT_EQ(pixels.size(), 23u * 17 * 3);
        ASSERT_EQ(lambda.size(), 23u * 17);
        EXPECT_EQ(signs.colour_type, PNG_COLOR_TYPE_RGB) << "a colouring is not a palette's";
        int seen[3] = {0, 0, 0};
        for (std::size_t i = 0; i < lambda.size(); ++i) {
            // The index of the channel that must be full: 0 red, 1 green, 2 blue. NaN is tested
            // first, since NaN > 0 is false and would otherwise count as order. An exponent of
            // exactly 0 falls to order too. So -0.4 gives 0 and the bytes 255, 0, 0.
            const int expected = std::isnan(lambda[i]) ? 1 : lambda[i] > 0 ? 2 : 0;
            ++seen[expected];
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_EQ(pixels[3 * i + channel], channel == expected ? 255 : 0)
                    << mapping << " pixel " << i << ", lambda " << lambda[i];
            }
        }
        // Without pixels on both sides the loop could pass having tested one gradient alone. The
        // NaN count is not demanded.
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[2], 0);
    }
}

// The image keeps its colouring: --from renders the same bytes, and a colouring changes only the
// colours, not the exponents.
TEST(ColourRender, AColouredImageRendersAgainFromItsText) {
    scratch_directory dir;
    render(joined(mixed_view, {{"--size", "20x14", "--exponents", "plain.npy", "plain.png"}}),
           dir.path());
    render(joined(mixed_view,
                  {gradients,
                   {"--size", "20x14", "--mapping", "equalise", "--relief", "45,30,0.6",
                    "--nan-colour", "#ff00ff", "--exponents", "coloured.npy", "coloured.png"}}),
           dir.path());
    // Whole files are compared, header included. Comparing bytes also lets NaNs match, where
    // comparing doubles would call any two NaNs unequal.
    EXPECT_EQ(read_file(dir.path() / "coloured.npy"), read_file(dir.path() / "plain.npy"));
    // No view option is given here, so size, parameters and colouring all have to come from
    // coloured.png's own text. The equality covers the whole file, so the text that again.png
    // carries must match as well.
    render({"--from", "coloured.png", "again.png"}, dir.path());
    EXPECT_EQ(read_file(dir.path() / "again.png"), read_file(dir.path() / "coloured.png"));
    // Options after --from change the view it loaded. Every part of the colouring set above is put
    // back to its default, since a mapping, relief or NaN colour is refused without gradients, and
    // back.png must match plain.png down to its text.
    render({"--from", "coloured.png", "--order-colours", "none", "--chaos-colours", "none",
            "--mapping", "linear", "--relief", "315,45,0", "--nan-colour", "#000000", "--exponents",
            "ignored.npy", "back.png"},
           dir.path());
    EXPECT_EQ(read_file(dir.path() / "back.png"), read_file(dir.path() / "plain.png"));
}

// Supersampled, the larger image is coloured, its relief from its own exponents, and each pixel
// is the mean of its samples in linear light.
TEST(ColourRender, SupersampledColoursAreTheMeanOfTheLargerColouredImage) {
    scratch_directory dir;
    const std::vector<std::string> colouring =
        joined(gradients, {{"--relief", "200,40,1", "--mapping", "exp"}});
    // The larger image gives the expected values: 14x10 is 7x5 doubled both ways, so its pixels
    // are the samples that --supersample 2 takes for the small one.
    render(joined(mixed_view, {colouring, {"--size", "14x10", "large.png"}}), dir.path());
    render(joined(mixed_view, {colouring, {"--size", "7x5", "--supersample", "2", "small.png"}}),
           dir.path());
    const std::vector<unsigned char> large =
        decode_png(read_file(dir.path() / "large.png"), 3).pixels;
    const std::vector<unsigned char> small =
        decode_png(read_file(dir.path() / "small.png"), 3).pixels;
    // Checked before the loops, which index both buffers by computed offsets: 420 bytes for large
    // and 105 for small.
    ASSERT_EQ(large.size(), 14u * 10 * 3);
    ASSERT_EQ(small.size(), 7u * 5 * 3);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                double sum = 0.0;
                for (int j = 0; j < 2; ++j) {
                    for (int i = 0; i < 2; ++i) {
                        // Pixel (x, y) of the small image covers columns 2x and 2x + 1 of rows 2y
                        // and 2y + 1 in the large one, whose rows are 14 pixels wide. For x = 3, y
                        // = 1, i = 1, j = 0 the sample is pixel 2 * 14 + 7 = 35, so its red is
                        // byte 105.
                        sum += linear_light(large[((2 * y + j) * 14 + 2 * x + i) * 3 + channel]);
                    }
                }
                // The sum goes back to a byte once, after the division by the four samples.
                // Averaging the sRGB bytes instead would darken pixels whose samples differ, along
                // the edges between colours above all.
                EXPECT_EQ(small[(y * 7 + x) * 3 + channel], srgb_value(sum / 4))
                    << x << "," << y << " channel " << channel;
            }
        }
    }
}

// The exponents written by --exponents, coloured again, are the direct render's image, whole or
// a band of it, with relief reading across the band's edges.
TEST(ColourRender, ColourFromIsTheDirectRender) {
    // An empty band means the whole image, and an empty colouring means the gradients with the
    // other parts at their defaults.
    struct from_case {
        std::vector<std::string> colouring;
        std::string band;
    };
    // Bands count from 0, so 0/4 is the first and 3/4 the last, each with one edge on the image's
    // own, while 1/4 has rows of other bands on both sides. The 13 rows of the view do not divide
    // evenly by 4.
    const from_case cases[] = {
        {{}, ""},
        {{"--relief", "315,45,1", "--cycles", "4"}, ""},
        {{"--mapping", "equalise", "--relief", "90,10,0.5"}, ""},
        {{"--mapping", "exp", "--relief", "0,60,0.7"}, "1/4"},
        {{"--mapping", "equalise", "--relief", "180,20,1"}, "3/4"},
        {{"--relief", "270,45,1"}, "0/4"},
    };
    scratch_directory dir;
    const std::vector<std::string> view = joined(mixed_view, {gradients, {"--size", "19x13"}});
    // One field serves all the cases because the exponents do not depend on the colouring. It is
    // written without --band: --colour-from takes the whole image's exponents even when a band is
    // coloured.
    render(joined(view, {{"--exponents", "field.npy", "field.png"}}), dir.path());
    for (const from_case &c : cases) {
        std::vector<std::string> args = joined(view, {c.colouring});
        if (!c.band.empty()) {
            args.insert(args.end(), {"--band", c.band});
        }
        // Both runs share args and differ in where the exponents come from, computed here and read
        // from field.npy in the next.
        render(joined(args, {{"direct.png"}}), dir.path());
        render(joined(args, {{"--colour-from", "field.npy", "coloured.png"}}), dir.path());
        EXPECT_EQ(read_file(dir.path() / "coloured.png"), read_file(dir.path() / "direct.png"))
            << ::testing::PrintToString(args);
    }
}

// A .npy array of `rows` rows of `columns` values as --exponents writes it.
std::string npy_bytes(const std::vector<double> &values, int rows, int columns) {
    // A NumPy shape is rows first, then columns, the reverse of --size: an image of 5x3 has the
    // shape (3, 5).
    std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (" +
                         std::to_string(rows) + ", " + std::to_string(columns) + "), }";
    // The prefix and header fill 128 bytes: 10 of prefix, 117 of dictionary and spaces, and 1
    // newline. The dictionary must be at most 117 characters long, as the unsigned count would
    // wrap for a longer one.
    header.append(128 - 10 - 1 - header.size(), ' ');
    header += '\n';
    // The explicit 8 keeps the version's zero byte, at which a plain C string would end. The
    // header is 118 bytes, which fits the low length byte, so the high one is a constant zero.
    std::string bytes = std::string("\x93NUMPY\x01\x00", 8) + char(header.size()) + '\0' + header;
    // The values go out row after row in the machine's byte order. Their number must be rows times
    // columns, which is not checked here.
    bytes.append(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(double));
    return bytes;
}

// Two fields alike in their middle row and unlike in the rows above and below it: with relief
// the middle row's colours differ, read across a band's edges too; without, they are the same.
TEST(ColourRender, ReliefReadsTheRowsAboveAndBelowAcrossBands) {
    scratch_directory dir;
    const int columns = 5;
    auto field = [&](double top, double bottom) {
        std::vector<double> values;
        // Each row is constant, so the exponents slope only from row to row. down.npy runs -0.1,
        // -0.5, -0.9 and up.npy the reverse, which leaves the middle row equal in both.
        for (const double row : {top, -0.5, bottom}) {
            values.insert(values.end(), columns, row);
        }
        return npy_bytes(values, 3, columns);
    };
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before a render reads it.
    std::ofstream(dir.path() / "down.npy", std::ios::binary) << field(-0.1, -0.9);
    std::ofstream(dir.path() / "up.npy", std::ios::binary) << field(-0.9, -0.1);
    // Grey throughout, so that only the shade changes a colour.
    const std::vector<std::string> view = {"--order-colours", "#c0c0c0,#c0c0c0",
                                           "--chaos-colours", "#c0c0c0,#c0c0c0",
                                           "--size",          "5x3",
                                           "--threads",       "1"};
    // The middle row of each image, as RGB bytes.
    auto middle = [&](const std::vector<std::string> &args, const std::string &from) {
        // Each call overwrites middle.png, so the pixels are returned as a copy, and two calls can
        // be compared whichever runs first.
        render(joined(view, {args, {"--colour-from", from, "middle.png"}}), dir.path());
        std::vector<unsigned char> pixels =
            decode_png(read_file(dir.path() / "middle.png"), 3).pixels;
        // A whole image has 3 rows of 15 bytes, 45 in all, and its middle row is bytes 15 to 29. A
        // band of one row decodes to 15 bytes and is returned as it is. Any other size skips the
        // slicing and fails the check below.
        if (pixels.size() == 3u * columns * 3) {
            pixels = std::vector<unsigned char>(pixels.begin() + 3 * columns,
                                                pixels.begin() + 6 * columns);
        }
        EXPECT_EQ(pixels.size(), 3u * columns) << ::testing::PrintToString(args);
        return pixels;
    };
    for (const std::vector<std::string> &relief :
         {std::vector<std::string>{"--relief", "0,30,1"},
          std::vector<std::string>{"--relief", "180,60,0.5"}}) {
        EXPECT_NE(middle(relief, "down.npy"), middle(relief, "up.npy"))
            << ::testing::PrintToString(relief);
        // 1/3 is the second of three one-row bands, so both neighbours of its row lie outside it.
        // To equal the row cut from the whole image, its shade must use the field's rows beyond
        // the band and not stop at the band's edge.
        std::vector<std::string> band = joined(relief, {{"--band", "1/3"}});
        EXPECT_EQ(middle(band, "down.npy"), middle(relief, "down.npy"))
            << ::testing::PrintToString(relief);
        EXPECT_EQ(middle(band, "up.npy"), middle(relief, "up.npy"))
            << ::testing::PrintToString(relief);
    }
    // With no --relief the default strength is 0, so there is no shade and the middle rows are the
    // same grey whatever lies around them.
    EXPECT_EQ(middle({}, "down.npy"), middle({}, "up.npy"));
}

// A file that is not the view's exponent field is one line and status 2, and no output is made.
TEST(ColourRender, BadExponentFieldsAreRefusedWithNoOutput) {
    scratch_directory dir;
    // 6 columns by 4 rows are 24 exponents, or 192 bytes of data after the header, the figure in
    // the messages below.
    const std::vector<std::string> view = joined(mixed_view, {gradients, {"--size", "6x4"}});
    render(joined(view, {{"--exponents", "good.npy", "good.png"}}), dir.path());
    const std::string good = read_file(dir.path() / "good.npy");
    // The header as --exponents writes it, 128 bytes long, with `dictionary` in it.
    auto with_header = [&](const std::string &dictionary, std::size_t data_bytes) {
        // Padded as in npy_bytes, so the dictionary may have 117 characters at most. The data is
        // zero bytes, since these cases turn on what the header says.
        std::string header = dictionary;
        header.append(128 - 10 - 1 - header.size(), ' ');
        header += '\n';
        return std::string("\x93NUMPY\x01\x00", 8) + char(header.size() & 0xff) +
               char(header.size() >> 8) + header + std::string(data_bytes, '\0');
    };
    const std::string shape = "{'descr': '<f8', 'fortran_order': False, 'shape': (4, 6), }";
    struct bad_case {
        std::string name;
        std::string bytes;
        std::string error;
    };
    // Where the header is at fault, the data size still suits the dtype: float32 has 24 times 4 =
    // 96 bytes, and turned, flat and three still hold 24 values. header.npy has the full 10-byte
    // prefix, which promises 118 bytes of header, but holds 30 of them. twice.npy swaps the
    // closing brace for a second 'descr', and the repeated key is reported as no dtype.
    const bad_case cases[] = {
        {"empty.npy", "", "'empty.npy' is not a NumPy .npy array"},
        {"png.npy", read_file(dir.path() / "good.png"), "'png.npy' is not a NumPy .npy array"},
        {"cut.npy", good.substr(0, good.size() - 1),
         "'cut.npy' holds 191 bytes of exponents where its shape needs 192"},
        {"longer.npy", good + std::string(8, '\0'),
         "'longer.npy' holds 200 bytes of exponents where its shape needs 192"},
        {"header.npy", good.substr(0, 40),
         "'header.npy' is not a NumPy .npy array: its header is cut short"},
        {"float32.npy",
         with_header("{'descr': '<f4', 'fortran_order': False, 'shape': (4, 6), }", 96),
         "'float32.npy' holds dtype '<f4', not float64 ('<f8') exponents"},
        {"big-endian.npy",
         with_header("{'descr': '>f8', 'fortran_order': False, 'shape': (4, 6), }", 192),
         "'big-endian.npy' holds dtype '>f8', not float64 ('<f8') exponents"},
        {"fortran.npy",
         with_header("{'descr': '<f8', 'fortran_order': True, 'shape': (4, 6), }", 192),
         "'fortran.npy' is not in C order, row after row"},
        {"turned.npy",
         with_header("{'descr': '<f8', 'fortran_order': False, 'shape': (6, 4), }", 192),
         "'turned.npy' holds an array of shape '(6,4)', not the image's 4 rows of 6 exponents"},
        {"flat.npy", with_header("{'descr': '<f8', 'fortran_order': False, 'shape': (24,), }", 192),
         "'flat.npy' holds an array of shape '(24,)', not the image's 4 rows of 6 exponents"},
        {"three.npy",
         with_header("{'descr': '<f8', 'fortran_order': False, 'shape': (1, 4, 6), }", 192),
         "'three.npy' holds an array of shape '(1,4,6)', not the image's 4 rows of 6 exponents"},
        {"junk.npy", with_header("[1, 2, 3]", 192),
         "'junk.npy' is not a NumPy .npy array: its header is not a dictionary"},
        {"twice.npy", with_header(shape.substr(0, shape.size() - 1) + "'descr': '<f8', }", 192),
         "'twice.npy' holds no dtype, not float64 ('<f8') exponents"},
    };
    // Runs before the FIFO, folder and missing entries join the list: those have no bytes to
    // write, and opening the FIFO for writing would block with no reader.
    for (const bad_case &c : cases) {
        std::ofstream(dir.path() / c.name, std::ios::binary) << c.bytes;
    }
    // 128 + 192 = 320 bytes on both sides. With another header size a case could be refused for
    // that and not for the fault it is built to have.
    ASSERT_EQ(with_header(shape, 192).size(), good.size())
        << "the fixture's header is the writer's";
    // Nothing writes to this FIFO, so a plain open for reading would block and hang the test. The
    // refusal has to come before such an open.
    ASSERT_EQ(mkfifo((dir.path() / "fifo.npy").c_str(), 0600), 0);
    fs::create_directory(dir.path() / "folder.npy");
    std::vector<bad_case> all(std::begin(cases), std::end(cases));
    all.push_back(
        {"fifo.npy", "", "'fifo.npy' is not a file (its size must be known to check it)"});
    all.push_back(
        {"folder.npy", "", "'folder.npy' is not a file (its size must be known to check it)"});
    all.push_back({"missing.npy", "", "cannot read 'missing.npy': No such file or directory"});
    // Taken once the inputs are all in place, so a new name afterwards is an output or a temporary
    // left by a refused run.
    const std::vector<std::string> before = dir.entries();
    for (const bad_case &c : all) {
        const kestrova_test::run_result r =
            run_render(joined(view, {{"--colour-from", c.name, "out.png"}}), dir.path());
        EXPECT_EQ(r.status, 2) << c.name;
        // The message is matched whole. Errors about the file carry no hint to --help, unlike the
        // conflicts between options further down.
        EXPECT_EQ(r.err, "kestrova-render: --colour-from: " + c.error + "\n");
        EXPECT_EQ(dir.entries(), before) << c.name << ": no output, no temporary";
    }
    // The good field of another size is refused alike; what it cannot go with is refused first.
    const kestrova_test::run_result other = run_render(
        joined(mixed_view, {gradients, {"--size", "4x6", "--colour-from", "good.npy", "out.png"}}),
        dir.path());
    // The field has 4 rows of 6, while --size 4x6 asks for 6 rows of 4. Both hold 24 values, so
    // the byte count alone would not tell them apart.
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.err,
              "kestrova-render: --colour-from: 'good.npy' holds an array of shape "
              "'(4,6)', not the image's 6 rows of 4 exponents\n");
    struct refused_case {
        std::vector<std::string> args;
        std::string error;
    };
    // These name the good field, so the refusal comes from the options and not from the file. In
    // the last, ./good.npy and good.npy are spelled differently but are one file, so comparing the
    // two texts would miss it.
    const refused_case refused[] = {
        {joined(mixed_view, {{"--colour-from", "good.npy", "out.png"}}),
         "--colour-from colours with gradients: give --order-colours and --chaos-colours with it"},
        {joined(view, {{"--supersample", "2", "--colour-from", "good.npy", "out.png"}}),
         "--colour-from: FILE holds the means of each pixel's samples, which cannot be coloured "
         "as the samples are: use --supersample 1"},
        {joined(view, {{"--colour-from", "good.npy", "--exponents", "e.npy", "out.png"}}),
         "--colour-from reads the exponents: --exponents cannot go with it"},
        {joined(view,
                {{"--colour-from", "good.npy", "--frames", "3", "--to", "3:4,3:4", "f%d.png"}}),
         "--colour-from colours one image: it cannot go with --frames"},
        {joined(view, {{"--colour-from", "good.npy", "--format", "png", "./good.npy"}}),
         "--colour-from: FILE must not be OUTPUT"},
    };
    for (const refused_case &c : refused) {
        const kestrova_test::run_result r = run_render(c.args, dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "kestrova-render: " + c.error + " (see --help)\n");
    }
    // One check after the loop covers the refused option sets and the 4x6 run together: none left
    // an image or e.npy behind.
    EXPECT_EQ(dir.entries(), before);
}

}  // namespace
