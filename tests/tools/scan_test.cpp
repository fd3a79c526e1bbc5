// Tests of the scan: its candidates, its measures, and kestrova-render --scan and --scan-merge run
// as a person runs them: one run against bands merged, bad lists and tables, the contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/render_process.h"
#include "tools/png_text.h"
#include "tools/render_options.h"
#include "tools/scan.h"

namespace {

namespace fs = std::filesystem;

bool one_line(const std::string &text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

// The least rotation of a word.
std::string least_rotation(const std::string &w) {
    std::string least = w;
    for (std::size_t i = 1; i < w.size(); ++i) {
        least = std::min(least, w.substr(i) + w.substr(0, i));
    }
    return least;
}

// The shortest word whose repetition is w.
std::string primitive_root(const std::string &w) {
    for (std::size_t d = 1; d < w.size(); ++d) {
        if (w.size() % d == 0) {
            std::string repeated;
            while (repeated.size() < w.size()) repeated += w.substr(0, d);
            if (repeated == w) return w.substr(0, d);
        }
    }
    return w;
}

TEST(ScanPatterns, AreTheAperiodicNecklacesCountedForEachLength) {
    // The binary necklaces of each length that are no power of a shorter one: n = 1 .. 16.
    const int aperiodic_necklaces[] = {2,  1,  2,   3,   6,   9,    18,   30,
                                       56, 99, 186, 335, 630, 1161, 2182, 4080};
    const std::vector<std::string> patterns = scan_patterns(16);
    std::vector<int> by_length(17, 0);
    for (const std::string &p : patterns) ++by_length[p.size()];
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(by_length[static_cast<std::size_t>(n)], aperiodic_necklaces[n - 1]) << n;
    }
    EXPECT_EQ(patterns.size(), 8800u);
    EXPECT_TRUE(std::is_sorted(patterns.begin(), patterns.end(),
                               [](const std::string &x, const std::string &y) {
                                   return x.size() != y.size() ? x.size() < y.size() : x < y;
                               }));
}

TEST(ScanPatterns, TakeEveryWordOnceUnderRotationAndRepetition) {
    // Every word of A and B up to length 10 is a rotation of a power of exactly one pattern, its
    // root's least rotation.
    constexpr int longest = 10;
    const std::vector<std::string> patterns = scan_patterns(longest);
    const std::set<std::string> listed(patterns.begin(), patterns.end());
    ASSERT_EQ(listed.size(), patterns.size());
    std::set<std::string> reached;
    for (int n = 1; n <= longest; ++n) {
        for (int bits = 0; bits < (1 << n); ++bits) {
            std::string w;
            for (int i = 0; i < n; ++i) w += (bits >> i & 1) ? 'B' : 'A';
            const std::string pattern = least_rotation(primitive_root(w));
            ASSERT_TRUE(listed.count(pattern)) << w << " reaches no pattern";
            reached.insert(pattern);
        }
    }
    EXPECT_EQ(reached, listed);
}

TEST(ScanMeasures, CountTheEdgeOfChaosOrderAndEdgesOfAFixture) {
    // 3 x 2 pixels: order deep and near the edge, chaos near the edge and far, and a NaN, which
    // is neither order nor near.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double lambda[] = {-2.0, -0.1, 0.125, 0.5, 0.0, nan};
    const unsigned char slots[] = {255, 12, 255, 255, 0, 255};
    const scan_measures m = measure_image(slots, lambda, 3, 2);
    EXPECT_EQ(m.pixels, 6);
    EXPECT_EQ(m.order, 3);      // -2, -0.1 and 0
    EXPECT_EQ(m.near_edge, 3);  // -0.1, 0.125 and 0
    EXPECT_EQ(m.pairs, 7);
    // Across: 255|12, 12|255, 255|0, 0|255; down: 12 over 0 is no edge, the others equal.
    EXPECT_EQ(m.edges, 4);
    EXPECT_EQ(m.score(), 0.5 * (4.0 * 0.5 * 0.5) * (4.0 / 7.0));

    const double all_order[] = {-1.0, -1.0, -1.0, -1.0};
    const unsigned char flat[] = {128, 128, 128, 128};
    EXPECT_EQ(measure_image(flat, all_order, 2, 2).score(), 0.0);
}

class ScanRun : public ::testing::Test {
  protected:
    // A tiny scan: every pattern up to 5 over 2 x 2 tiles, at 16 x 16 and 32 iterations.
    std::vector<std::string> tiny(const std::vector<std::string> &more) const {
        std::vector<std::string> args = {"--scan", "--scan-length", "5",     "--scan-grid",
                                         "2",      "--size",        "16x16", "--iterations",
                                         "32",     "--quiet"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    void render(const std::vector<std::string> &args) {
        const kestrova_test::run_result r = run_render(args, dir.path());
        ASSERT_EQ(r.status, 0) << ::testing::PrintToString(args) << ": " << r.err;
    }

    std::string file(const std::string &name) const { return read_file(dir.path() / name); }

    scratch_directory dir;
};

TEST_F(ScanRun, BandsMergedRankAsOneRunWhateverTheThreads) {
    render(tiny({"--threads", "3", "--scan-sheet", "one.png", "one.csv"}));
    render(tiny({"--threads", "1", "single.csv"}));
    render(tiny({"--threads", "2", "--band", "0/2", "band0.csv"}));
    render(tiny({"--threads", "1", "--band", "1/2", "band1.csv"}));
    render({"--scan-merge", "--size", "16x16", "--scan-sheet", "merged.png", "band1.csv",
            "band0.csv", "merged.csv"});
    const std::string one = file("one.csv");
    // The header and 14 patterns over 4 tiles; ties among them (tiles all chaos score 0).
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 1 + 14 * 4);
    EXPECT_EQ(file("single.csv"), one);
    EXPECT_EQ(file("merged.csv"), one);
    EXPECT_NE(file("band0.csv"), one);
    EXPECT_EQ(file("merged.png"), file("one.png"));
}

TEST_F(ScanRun, ContactSheetIsThePngOfTheBestK) {
    render(tiny({"--scan-best", "5", "--scan-sheet", "sheet.png", "ranked.csv"}));
    const png_text_outcome png = read_png_text((dir.path() / "sheet.png").string());
    ASSERT_EQ(png.error, "");
    // Three columns of 16 + 4 and two rows of 16 + a label of 20 + 4, within a margin of 4.
    EXPECT_EQ(png.header.width, 4 + 3 * 20);
    EXPECT_EQ(png.header.height, 4 + 2 * 40);
    EXPECT_EQ(png.header.channels, 3);
    std::string listing;
    for (const auto &[key, value] : png.text) {
        if (key == "Kestrova scan") listing = value;
    }
    // Each line of the listing is its rank and sequence from the table's first rows.
    std::istringstream table(file("ranked.csv"));
    std::istringstream listed(listing);
    std::string row;
    std::getline(table, row);
    int lines = 0;
    for (std::string entry; std::getline(listed, entry); ++lines) {
        ASSERT_TRUE(std::getline(table, row));
        const std::string rank = row.substr(0, row.find(','));
        const std::size_t sequence_at = row.find(',', row.find(',') + 1) + 1;
        const std::string sequence =
            row.substr(sequence_at, row.find(',', sequence_at) - sequence_at);
        EXPECT_EQ(entry.substr(0, entry.find(' ')), rank);
        EXPECT_NE(entry.find(" " + sequence + " "), std::string::npos) << entry << " / " << row;
    }
    EXPECT_EQ(lines, 5);
}

TEST_F(ScanRun, TheReadmesContactSheetIsCurrent) {
    // The scan of scripts/make-scan-images, whose command the README shows.
    render({"--scan", "--scan-length", "10", "--scan-grid", "2", "--a", "2:4", "--b", "2:4",
            "--palette", "2", "--scan-sheet", "sheet.png", "scan.csv"});
    EXPECT_TRUE(file("sheet.png") == read_file(fs::path(KESTROVA_DOCS_IMAGES) / "scan-sheet.png"))
        << "docs/images/scan-sheet.png is out of date: run scripts/make-scan-images";
}

TEST_F(ScanRun, ListFileGivesItsSequencesAndRefusesABadLineByItsPlace) {
    std::ofstream(dir.path() / "good.txt")
        << "# the swallow, Zircon Zity and a generator\nab\n  B6A6 # zz\nthue-morse:16\n\n";
    render({"--scan", "--scan-list", "good.txt", "--size", "8x8", "--quiet", "good.csv"});
    const std::string good = file("good.csv");
    EXPECT_EQ(std::count(good.begin(), good.end(), '\n'), 4);
    // Letters in capitals, texts as written, and each command renders the text's letters.
    EXPECT_NE(good.find(",AB,"), std::string::npos) << good;
    EXPECT_NE(good.find(",B6A6,"), std::string::npos) << good;
    EXPECT_NE(good.find(",thue-morse:16,"), std::string::npos) << good;
    EXPECT_NE(good.find("--sequence thue-morse:16 "), std::string::npos) << good;

    std::ofstream(dir.path() / "bad.txt") << "AB\n# fine\nABB\n  AXB\n";
    const kestrova_test::run_result r =
        run_render({"--scan", "--scan-list", "bad.txt", "--size", "8x8", "bad.csv"}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(one_line(r.err)) << r.err;
    // Line 4, column 4: the X.
    EXPECT_NE(r.err.find("bad.txt:4:4: "), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "bad.csv"));
}

TEST_F(ScanRun, BadArgumentsTablesAndOutputsGetOneLineAndNoFile) {
    render(tiny({"t.csv"}));
    std::ofstream(dir.path() / "not.csv")
        << "rank,score,sequence,a,b,command\n1,0.5,AXB,0:4,0:4,\"\"\n";
    std::filesystem::create_directory(dir.path() / "folder.png");
    struct bad_case {
        std::vector<std::string> args;
        std::string says;
        int status = 2;
    };
    const bad_case cases[] = {
        {{"--scan", "--scan-length", "0", "o.csv"}, "--scan-length: expected"},
        {{"--scan", "--sequence", "AB", "o.csv"}, "--sequence cannot go with --scan"},
        {{"--scan", "--scan-length", "3", "--scan-list", "l.txt", "o.csv"}, "cannot go together"},
        {{"--scan", "--scan-sheet", "o.csv", "o.csv"}, "must not be OUTPUT"},
        {{"--scan", "--scan-list", "missing.txt", "o.csv"}, "--scan-list: cannot read"},
        {{"--scan", "--scan-list", "folder.png", "o.csv"}, "folder.png': Is a directory"},
        {{"--scan-merge", "t.csv", "folder.png", "o.csv"}, "folder.png': Is a directory"},
        // A scan's options without the scan are refused, not dropped for a render of the view.
        {{"--scan-list", "l.txt", "--scan-sheet", "s.png", "o.csv"},
         "--scan-list goes with --scan"},
        {{"--scan-grid", "2", "--format", "png", "o.csv"}, "--scan-grid goes with --scan"},
        {{"--scan-best", "4", "--format", "png", "o.csv"}, "goes with --scan or --scan-merge"},
        {{"--scan-merge", "o.csv"}, "needs the tables"},
        {{"--scan", ""}, "--scan needs OUTPUT"},
        {{"--scan-merge", "t.csv", ""}, "--scan-merge needs"},
        {{"--scan-merge", "t.csv", "./t.csv", "o.csv"}, "given twice"},
        {{"--scan-merge", "t.csv", "not.csv", "o.csv"}, "not.csv:2: the sequence: "},
        // 8,800 patterns on 16 x 16 tiles are more than a run ranks; a share of 3 of them is not.
        {{"--scan", "--scan-length", "16", "--scan-grid", "16", "o.csv"}, "split them with --band"},
        {{"--scan", "--scan-length", "16", "--scan-grid", "16", "--band", "2/3", "--scan-sheet",
          "folder.png", "o.csv"},
         "--scan-sheet: ",
         1},
        // Outputs that cannot be written are found before the scan, and neither is written.
        {{"--scan", "folder.png"}, "OUTPUT: ", 1},
        {{"--scan", "--scan-sheet", "folder.png", "o.csv"}, "--scan-sheet: ", 1},
    };
    for (const bad_case &c : cases) {
        const kestrova_test::run_result r = run_render(c.args, dir.path());
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
        EXPECT_TRUE(one_line(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "o.csv"));
    }
}

}  // namespace
