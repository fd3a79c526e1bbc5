// Tests of reading a view back with --from from files built chunk by chunk: the view found
// wherever its chunks are before the image data, and nothing read from there on; damaged,
// unknown and ambiguous chunks refused, messages that quote a stored
// value kept to one short line, bounded memory whatever a file declares, and pipes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/render_process.h"
#include "tools/png_text.h"
#include "tools/quoting.h"
#include "tools/render_options.h"
#include "tools/view_parameters.h"

namespace {

// PNG stores chunk lengths, CRCs and the image's size with the highest byte first: 45455, which is
// 0xB18F, becomes 00 00 B1 8F. The braces list four characters, so zero bytes are kept and the
// result is four bytes long for every value.
std::string big_endian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A chunk as it stands in a file; `length` and `crc` replace the true ones when given.
std::string chunk(const std::string &type, const std::string &data, std::int64_t length = -1,
                  std::int64_t crc = -1) {
    // A PNG chunk's CRC covers its type and data but not its length, so a false length leaves the
    // true CRC as it was.
    const std::string typed = type + data;
    const auto true_crc =
        crc32(0, reinterpret_cast<const Bytef *>(typed.data()), static_cast<uInt>(typed.size()));
    // A negative argument asks for the true value, which is why both are 64 bits wide: every
    // 32-bit value can still be forced. Only the field changes; the data is written whole whatever
    // length is declared.
    return big_endian(static_cast<std::uint32_t>(length < 0 ? data.size() : length)) + typed +
           big_endian(static_cast<std::uint32_t>(crc < 0 ? true_crc : crc));
}

// Gives a zlib stream, the form that IDAT, zTXt and iTXt data all take. compressBound is the most
// the result can need; compress then sets `size` to what it used, and the rest is cut off, since
// leftover zeros would be bytes after the stream.
std::string deflated(const std::string &text) {
    uLongf size = compressBound(text.size());
    std::string out(size, '\0');
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_EQ(compress(reinterpret_cast<Bytef *>(out.data()), &size,
                       reinterpret_cast<const Bytef *>(text.data()), text.size()),
              Z_OK);
    out.resize(size);
    return out;
}

// A tEXt chunk is the keyword, one zero byte and the value, which runs to the chunk's end with no
// terminator. The zero is added as a character; as the literal "\0" it would add nothing.
std::string text_chunk(const std::string &keyword, const std::string &value) {
    return chunk("tEXt", keyword + '\0' + value);
}

// An 8-bit grey PNG of `width` x 1 black pixels with the given chunks before and after its data,
// which is `data` instead when given.
std::string png_file(const std::vector<std::string> &before, const std::vector<std::string> &after,
                     std::uint32_t width = 2, const std::string *data = nullptr) {
    // `data` replaces the whole IDAT chunk, its length and CRC included, not just the bytes
    // within. The picture is 2 x 1 by default while the stored view says 8 x 6, so a size read
    // from the header instead of the text would show.
    std::string file = "\x89PNG\r\n\x1a\n";
    // The last five bytes of IHDR are the bit depth 8, then zeros for grey, the compression, the
    // filter method and no interlacing. The explicit length 5 is needed because the string would
    // otherwise end at the first zero.
    file += chunk("IHDR", big_endian(width) + big_endian(1) + std::string("\x08\0\0\0\0", 5));
    for (const std::string &c : before) {
        file += c;
    }
    // One row is a filter byte and one byte a pixel, hence width + 1 zeros: 3 for the default
    // width of 2.
    file += data != nullptr ? *data : chunk("IDAT", deflated(std::string(width + 1, '\0')));
    for (const std::string &c : after) {
        file += c;
    }
    return file + chunk("IEND", "");
}

// The view every file here holds, different from the defaults.
render_options stored_options() {
    // The six fields set here are the six that TheViewIsTheTextBeforeTheImageData compares. A
    // field added here needs its own check there.
    render_options o;
    o.width = 8;
    o.height = 6;
    o.view.iterations = 64;
    o.view.palette = 2;
    o.threads = 3;
    o.slots = true;
    return o;
}

// Its text chunks, with `changes` made to their values, each written by `write`.
std::vector<std::string> view_chunks(const std::vector<png_text_entry> &changes = {},
                                     std::string (*write)(const std::string &,
                                                          const std::string &) = text_chunk) {
    std::vector<std::string> chunks;
    // The pair is taken by value, so `value` can be overwritten before it is written out.
    for (auto [keyword, value] : view_text(stored_options(), KESTROVA_VERSION)) {
        // A change whose keyword is not in the view's text does nothing and gives no error, so a
        // misspelt keyword leaves the view as it was. The chunks keep their order and number, and
        // of two changes to one keyword the later wins.
        for (const auto &[changed, to] : changes) {
            value = keyword == changed ? to : value;
        }
        chunks.push_back(write(keyword, value));
    }
    return chunks;
}

// The same keyword repeated is accepted here, while a view parameter given twice is refused. Each
// chunk holds 23 bytes of data, so 3000 of them make 69,000, well below the 256 KiB of text at
// which a file is refused.
std::vector<std::string> others(int count) {
    return std::vector<std::string>(count, text_chunk("Comment", "drawn elsewhere"));
}

// `a` is a copy, so the callers' `view` can be joined again and again without growing.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What `kestrova-render --from FILE out.png` makes of a file holding `bytes`.
parse_outcome from_file(const std::string &bytes) {
    scratch_directory dir;
    const std::string path = (dir.path() / "v.png").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is parsed.
    std::ofstream(path, std::ios::binary) << bytes;
    parse_outcome outcome = parse_render_options({"--from", path, "out.png"}, 1);
    // The scratch directory's path varies, so its first occurrence in the message becomes v.png
    // and the expected errors can be fixed texts. An outcome without an error has nothing to
    // replace.
    const std::string::size_type at = outcome.error.find(path);
    if (at != std::string::npos) {
        outcome.error.replace(at, path.size(), "v.png");
    }
    return outcome;
}

TEST(StoredView, TheViewIsTheTextBeforeTheImageData) {
    // A zTXt chunk has, after the keyword's zero, a byte for the compression method, 0 for zlib,
    // and then the stream.
    auto ztxt = [](const std::string &keyword, const std::string &value) {
        return chunk("zTXt", keyword + '\0' + '\0' + deflated(value));
    };
    // The seven bytes are the zero that ends the keyword, the flag 1 for compressed, the method 0,
    // the language "en" with its zero, and the zero of an empty translated keyword.
    auto itxt = [](const std::string &keyword, const std::string &value) {
        return chunk("iTXt", keyword + std::string("\0\1\0en\0\0", 7) + deflated(value));
    };
    const std::vector<std::string> view = view_chunks();
    // What follows the view's chunks is not read: image data never inflated, a file cut short,
    // chunks that would be refused before the image data.
    const std::string garbage_data = chunk("IDAT", std::string(100, '\x55'));
    const std::string after_view = png_file(view, {});
    // The four are a second `Kestrova a`, a text chunk with no zero after its keyword, an unknown
    // chunk whose capital first letter marks it as critical, and a chunk whose CRC field says
    // 1234.
    const std::vector<std::string> refused_after = {text_chunk("Kestrova a", "2:3"),
                                                    chunk("tEXt", "Comment"), chunk("CRIT", "x"),
                                                    chunk("tEXt", "Comment\0x", -1, 1234)};
    struct layout {
        const char *what;
        std::string file;
    };
    // prVt passes although it is unknown: its small first letter marks it as one a reader may
    // skip, unlike CRIT in the next test. A version with .0 added counts as equal to this one, and
    // 0 as older; with .1 added it is newer and refused there.
    const layout layouts[] = {
        {"before the image data", after_view},
        {"before image data that is not a zlib stream", png_file(view, {}, 2, &garbage_data)},
        {"before image data cut short", after_view.substr(0, after_view.find("IDAT") + 4)},
        {"before chunks that would be refused", png_file(view, refused_after)},
        {"after 3000 other text chunks", png_file(joined(others(3000), view), others(10))},
        {"among other chunks", png_file(joined({chunk("gAMA", big_endian(45455))}, view),
                                        {chunk("tIME", std::string(7, '\1'))})},
        {"beside chunks of another program's",
         png_file(joined({chunk("prVt", std::string(1000, 'p'))}, view), {})},
        {"compressed", png_file(view_chunks({}, ztxt), {})},
        {"international and compressed", png_file(view_chunks({}, itxt), {})},
        {"of this version written out",
         png_file(view_chunks({{"Kestrova version", KESTROVA_VERSION ".0"}}), {})},
        {"of an older version", png_file(view_chunks({{"Kestrova version", "0"}}), {})},
    };
    for (const layout &l : layouts) {
        const parse_outcome p = from_file(l.file);
        // Fatal, as the options of a refused file say nothing; the layouts after it are then not
        // tried.
        ASSERT_EQ(p.error, "") << l.what;
        const render_options expected = stored_options();
        EXPECT_EQ(p.options.width, expected.width) << l.what;
        EXPECT_EQ(p.options.height, expected.height) << l.what;
        EXPECT_EQ(p.options.view.iterations, expected.view.iterations) << l.what;
        EXPECT_EQ(p.options.view.palette, expected.view.palette) << l.what;
        EXPECT_EQ(p.options.threads, expected.threads) << l.what;
        EXPECT_TRUE(p.options.slots) << l.what;
    }
}

TEST(StoredView, DamagedAmbiguousAndNewerViewsAreRefused) {
    const std::vector<std::string> view = view_chunks();
    std::vector<std::string> bad_crc = view;
    // The new chunk has the right length and form but the CRC 1234. Its literal is in two pieces
    // because "\0" followed directly by the digit 2 would be read as the single octal escape \02.
    // The 14 bytes are 10 of keyword, the zero and 3 of value.
    bad_crc[3] = chunk("tEXt",
                       std::string("Kestrova a\0"
                                   "2:4",
                                   14),
                       -1, 1234);
    const std::string whole = png_file(view, {});
    // Runs of one character deflate to about a thousandth, so this chunk is roughly a kilobyte in
    // the file and 1 MiB once inflated. It can only be refused by counting the inflated bytes, not
    // the stored ones.
    const std::string bomb =
        chunk("zTXt", std::string("Kestrova a\0\0", 12) + deflated(std::string(1 << 20, '2')));
    struct refused_case {
        const char *what;
        // The cut 30 bytes before "IDAT" drops that chunk's 4-byte length and the last 26 bytes of
        // the view's chunks, so the file ends inside the view instead of after it.
        std::string file;
        // The whole message is compared, with the path already shortened to v.png by from_file.
        // The pointer to --help is not part of it: the program adds that when it prints.
        std::string error;
    };
    // The size cases each pass a different limit. 300 comments of 1032 bytes are small alone but
    // make 309,600 bytes of text, over 262,144; the single value of 9 << 20 bytes is too large as
    // one chunk; and 20 private chunks of 256,000 bytes hold no text but make 5,120,000 bytes,
    // over the 4,194,304 allowed before the image data.
    const refused_case cases[] = {
        {"a parameter twice", png_file(joined(view, {text_chunk("Kestrova a", "2:3")}), {}),
         "--from: 'v.png' holds the view parameter 'Kestrova a' twice"},
        {"a parameter again after many chunks",
         png_file(joined(joined(view, others(3000)), {text_chunk("Kestrova a", "2:3")}), {}),
         "--from: 'v.png' holds the view parameter 'Kestrova a' twice"},
        // The view is the text before the image data: none of it comes after.
        {"the view after the image data", png_file({}, view),
         "--from: 'v.png' was not written by kestrova-render: it holds no view parameters"},
        {"the view on both sides of it",
         png_file({view.begin(), view.begin() + 5}, {view.begin() + 5, view.end()}),
         "--from: 'v.png' lacks the view parameter 'Kestrova iterations'"},
        {"an unknown critical chunk", png_file(joined(view, {chunk("CRIT", "x")}), {}),
         "--from: 'v.png' holds the critical chunk 'CRIT', which this reader does not know, so it "
         "cannot read the image"},
        {"an unknown critical chunk before the view",
         png_file(joined({chunk("XXXX", "")}, view), {}),
         "--from: 'v.png' holds the critical chunk 'XXXX', which this reader does not know, so it "
         "cannot read the image"},
        {"a file cut within the view's chunks", whole.substr(0, whole.find("IDAT") - 30),
         "--from: 'v.png' is a damaged PNG image (the file ends too soon)"},
        {"a view chunk with a bad CRC", png_file(bad_crc, {}),
         "--from: 'v.png' is a damaged PNG image (tEXt: CRC error)"},
        {"bytes after the value", png_file(view_chunks({{"Kestrova size", {"8x8\0junk", 8}}}), {}),
         "--from: 'v.png' holds a bad view parameter: --size: expected WxH with W and H from 1 "
         "to 65536, got '8x8\\x00junk'"},
        {"a newer version",
         png_file(view_chunks({{"Kestrova version", KESTROVA_VERSION ".1"}}), {}),
         "--from: 'v.png' was written by kestrova-render " KESTROVA_VERSION
         ".1, newer than this one (" KESTROVA_VERSION "), and may hold a view this one cannot "
         "render"},
        {"a version far newer", png_file(view_chunks({{"Kestrova version", "999999999"}}), {}),
         "--from: 'v.png' was written by kestrova-render 999999999, newer than this one "
         "(" KESTROVA_VERSION "), and may hold a view this one cannot render"},
        {"no version number",
         png_file(view_chunks({{"Kestrova version", KESTROVA_VERSION "-beta"}}), {}),
         "--from: 'v.png' holds a bad view parameter: 'Kestrova version' is '" KESTROVA_VERSION
         "-beta', not a version number"},
        {"a version with bytes after it",
         png_file(view_chunks({{"Kestrova version", KESTROVA_VERSION + std::string(1, '\0')}}), {}),
         "--from: 'v.png' holds a bad view parameter: 'Kestrova version' is '" KESTROVA_VERSION
         "\\x00', not a version number"},
        {"a text chunk without a keyword", png_file(joined({chunk("tEXt", "Comment")}, view), {}),
         "--from: 'v.png' is a damaged PNG image (tEXt: a text chunk without a keyword of 1 to 79 "
         "bytes)"},
        {"a damaged compressed value",
         png_file(joined({chunk("zTXt", std::string("Kestrova lens\0\0\x78\x9c\xff", 17))}, view),
                  {}),
         "--from: 'v.png' is a damaged PNG image (zTXt: a damaged compressed text)"},
        {"bytes after a compressed value",
         png_file(
             joined({chunk("zTXt", std::string("Kestrova lens\0\0", 15) + deflated("x") + "junk")},
                    view),
             {}),
         "--from: 'v.png' is a damaged PNG image (zTXt: a damaged compressed text)"},
        {"a value that inflates to 1 MiB", png_file(joined({bomb}, view), {}),
         "--from: 'v.png' is larger than any image kestrova-render writes (its text chunks hold "
         "over 256 KiB)"},
        {"300 KiB of text in all",
         png_file(joined(view, std::vector<std::string>(
                                   300, text_chunk("Comment", std::string(1024, 'c')))),
                  {}),
         "--from: 'v.png' is larger than any image kestrova-render writes (its text chunks hold "
         "over 256 KiB)"},
        {"a 9 MB value",
         png_file(joined(view, {text_chunk("Comment", std::string(9 << 20, 'c'))}), {}),
         "--from: 'v.png' is larger than any image kestrova-render writes (tEXt: chunk data is too "
         "large)"},
        {"an image wider than any view", png_file(view, {}, 65537),
         "--from: 'v.png' is larger than any image kestrova-render writes (Image width exceeds "
         "user limit in IHDR)"},
        {"5 MiB of other chunks before the image data",
         png_file(
             joined(std::vector<std::string>(20, chunk("prVt", std::string(250 << 10, 'p'))), view),
             {}),
         "--from: 'v.png' is larger than any image kestrova-render writes (over 4 MiB of chunks "
         "before the image data)"},
    };
    for (const refused_case &c : cases) {
        const parse_outcome p = from_file(c.file);
        EXPECT_EQ(p.error, c.error) << c.what;
    }
}

TEST(StoredView, QuotedTextsAreOneShortLine) {
    struct quoted_case {
        std::string text;
        // The limit counts bytes as shown, after escaping, without the quotes or the dots. The
        // number in brackets counts the bytes of the original text.
        std::size_t limit;
        std::string shown;
    };
    // With a limit of 8, "abcdefg" and a line feed would show as 7 + 2 = 9, so the cut falls
    // before the escape and the text ends in dots with its 8 original bytes counted. \xed\xa0\x80
    // is a surrogate, no character in UTF-8, so its three bytes are escaped one by one. The
    // literal before "2J" is split because \x9b would otherwise take the 2 as a further hex digit.
    const quoted_case cases[] = {
        {"2:4", 64, "'2:4'"},
        {"a\nb\tc\rd\x1b[31m\x7f", 64, "'a\\nb\\tc\\rd\\x1b[31m\\x7f'"},
        // UTF-8 characters stay, but not C1 controls, bytes of no character, or overlong forms.
        {"\xc3\xbc\xe2\x82\xac\xf0\x9f\x8c\x80", 64, "'\xc3\xbc\xe2\x82\xac\xf0\x9f\x8c\x80'"},
        {"\xc2\x9b"
         "2J\xe9\xc0\xaf\xed\xa0\x80",
         64, "'\\xc2\\x9b2J\\xe9\\xc0\\xaf\\xed\\xa0\\x80'"},
        {"\xe2\x82", 64, "'\\xe2\\x82'"},
        // Cut where the next character or escape would pass the limit, never inside one.
        {"abcdefgh", 8, "'abcdefgh'"},
        {"abcdefghi", 8, "'abcdefgh...' (9 bytes)"},
        {"abcdefg\n", 8, "'abcdefg...' (8 bytes)"},
        {"abcdefg\xc3\xbc", 8, "'abcdefg...' (9 bytes)"},
    };
    for (const quoted_case &c : cases) {
        EXPECT_EQ(quoted(c.text, c.limit), c.shown) << c.text;
    }
}

// The program itself: a stored value with a line feed and terminal escapes, or a long one, gives
// one line on standard error, status 2 and no file.
TEST(StoredView, MessagesQuoteStoredValuesEscapedAndCut) {
    struct message_case {
        std::string value;
        std::string error;
    };
    // This is what the program prints, so it begins with the program's name, and each case ends
    // with the pointer to --help and one line feed. A raw line feed from the value would break the
    // comparison.
    const std::string expected =
        "kestrova-render: --from: 'v.png' holds a bad view parameter: --a: "
        "expected MIN:MAX, two finite numbers, MIN not above MAX, got ";
    const message_case cases[] = {
        {"2:4\n\x1b[2J\x1b[31mred", expected + "'2:4\\n\\x1b[2J\\x1b[31mred' (see --help)\n"},
        {std::string(5000, '4'),
         expected + "'" + std::string(64, '4') + "...' (5000 bytes) (see --help)\n"},
    };
    for (const message_case &c : cases) {
        scratch_directory dir;
        std::ofstream(dir.path() / "v.png", std::ios::binary)
            << png_file(view_chunks({{"Kestrova a", c.value}}), {});
        // Running inside the directory lets the file be named v.png as it stands, so no path has
        // to be replaced in the message.
        const kestrova_test::run_result r = run_render({"--from", "v.png", "out.png"}, dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.error);
        // v.png alone may remain: neither out.png nor a partial file beside it.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"v.png"});
    }
}

// A file that declares a chunk of 2 GB is refused for what it declares, in a process that cannot
// take more than 64 MB more than it has, where a good view is still read.
TEST(StoredView, ReadingTakesAFewMegabytesWhateverTheFileDeclares) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    scratch_directory dir;
    const std::string good = (dir.path() / "good.png").string();
    const std::string huge = (dir.path() / "huge.png").string();
    std::ofstream(good, std::ios::binary) << png_file(view_chunks(), {});
    std::vector<std::string> declared = view_chunks();
    // The chunk declares 2,147,483,632 bytes but holds 9. That is just below the largest length
    // PNG allows, 2^31 - 1, so the length is valid in form and has to be refused for its size. It
    // goes first, so that it is met before any of the view's chunks.
    declared.insert(declared.begin(), chunk("tEXt", std::string("Comment\0x", 9), 0x7ffffff0));
    std::ofstream(huge, std::ios::binary) << png_file(declared, {});

    // The child, a copy of the test, starts as large as the test is now.
    long pages = 0;
    // The first number in statm is the process's whole address space in pages, the same quantity
    // that RLIMIT_AS bounds. It is read after the files are built, so that the memory they took is
    // counted.
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
    std::fclose(statm);
    kestrova_test::launch_options reader;
    // The limit is on the total, not on growth, so what is already mapped is added in: 10,000
    // pages of 4096 bytes would give 40,960,000 + 67,108,864 bytes.
    reader.limits = {{RLIMIT_AS, static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64 << 20)}};
    // The messages come back through standard output, joined by a bar that keeps the two results
    // apart. A write that fails or falls short gives 3 instead of 0.
    reader.function = [&] {
        const std::string messages =
            load_stored_view(good).error + "|" + load_stored_view(huge).error;
        return write(STDOUT_FILENO, messages.data(), messages.size()) ==
                       static_cast<ssize_t>(messages.size())
                   ? 0
                   : 3;
    };
    const kestrova_test::run_result reading = kestrova_test::run(reader);
    ASSERT_TRUE(reading.ok) << reading.status << " " << reading.signal;
    // Nothing before the bar means that the good file was read without an error under the same
    // limit, so the refusal of the other is not for want of memory. There is no "--from: " because
    // the loader is called directly, not through the options.
    EXPECT_EQ(reading.out,
              "|'" + huge +
                  "' is larger than any image kestrova-render writes (tEXt: chunk data "
                  "is too large)");
}

// cat v.png | kestrova-render --from /dev/stdin: read as the same file given by its name.
TEST(StoredView, APipeIsReadLikeAFile) {
    scratch_directory dir;
    const std::string file = png_file(view_chunks(), {});
    std::ofstream(dir.path() / "v.png", std::ios::binary) << file;
    ASSERT_EQ(run_render({"--from", "v.png", "named.png"}, dir.path()).status, 0);
    // The launch is built first and run later, so that the file's bytes can be set as its standard
    // input in between.
    kestrova_test::launch_options piped =
        render_launch({"--from", "/dev/stdin", "piped.png"}, dir.path());
    piped.input = file;
    EXPECT_EQ(kestrova_test::run(piped, render_bound).status, 0);
    EXPECT_EQ(read_file(dir.path() / "piped.png"), read_file(dir.path() / "named.png"));

    // A pipe that ends before the image data is refused as a file would be.
    struct piped_case {
        std::string bytes;
        std::string error;
    };
    const piped_case cases[] = {
        {"", "--from: 'pipe' is not a PNG image"},
        {file.substr(0, file.find("IDAT") - 20),
         "--from: 'pipe' is a damaged PNG image (the file ends too soon)"},
    };
    for (const piped_case &c : cases) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // The bytes are written before anything reads them, in the same process, so they must fit
        // in the pipe's buffer: a longer text would block here for good.
        ASSERT_EQ(write(ends[1], c.bytes.data(), c.bytes.size()),
                  static_cast<ssize_t>(c.bytes.size()));
        // The reader sees the end of the pipe only once its writing end is closed; left open, the
        // read would wait for more bytes instead of reporting a short file.
        close(ends[1]);
        // The stream takes over the descriptor, so the fclose below closes the reading end too.
        std::FILE *in = fdopen(ends[0], "rb");
        // The loader reads from the open stream instead of opening a file, so the name "pipe"
        // serves only for the message.
        const view_loader from_pipe = [in](const std::string &name) {
            return read_stored_view(in, name);
        };
        EXPECT_EQ(parse_render_options({"--from", "pipe", "out.png"}, 1, from_pipe).error, c.error);
        std::fclose(in);
    }
}

}  // namespace
