// The bookmarks file: where it is, its text and how a damaged one is read, and the names it takes.
#include "app/bookmarks.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/colour_presets.h"
#include "engine/sequence_text.h"

namespace {

namespace fs = std::filesystem;

// Views whose every option a bookmark keeps differs from the start-up view's somewhere.
std::vector<bookmark> sample_bookmarks() {
    lyap_view zircon;
    zircon.a_min = 3.4;
    zircon.a_max = 4;
    zircon.b_min = 2.5;
    zircon.b_max = 3.4;
    zircon.iterations = 512;
    zircon.sequence = "BBBBBBAAAAAA";
    zircon.warm_up = 600;
    zircon.morph = 1.05;
    zircon.first_x = 0.25;
    zircon.contrast = 300;
    zircon.palette = 2;
    // A sequence kept as it was written, beside its letters.
    EXPECT_TRUE(set_sequence_text(zircon, "B6A6").ok());
    // Copied from zircon after its sequence text is set, so both carry B6A6 and differ in a_min
    // and the colouring alone.
    lyap_view markus = zircon;
    // The sum is 0.30000000000000004, not the double nearest 0.3. A writer that rounded to fewer
    // digits would read back another value and fail the round trip's exact comparison.
    markus.a_min = 0.1 + 0.2;  // a double with all its digits
    // The preset goes on first, so the cycles and relief set below override whatever it brings.
    apply_colour_preset(*find_colour_preset("Markus"), markus);
    markus.colours.cycles = 2;
    markus.colours.relief = {315, 50, 0.5};
    // The names are part of the test. The first view is all defaults, and the third name holds a
    // closing bracket and two-byte letters: a reader that stopped at the first ] would return
    // "Zircon [Markus".
    return {
        {"Start", lyap_view{}}, {"Zircon Zity", zircon}, {"Zircon [Markus] \u00e9t\u00e9", markus}};
}

TEST(BookmarksFile, ItsTextReadsBackAsTheSameNamesAndViews) {
    const std::vector<bookmark> kept = sample_bookmarks();
    const std::string text = bookmarks_text(kept);
    // The newline is part of the comparison, so the first line must be exactly this, with nothing
    // after the 1.
    EXPECT_TRUE(text.starts_with("Kestrova bookmarks 1\n")) << text;
    // Readable: the options as kestrova-render takes them, one a line.
    for (const char *line : {"\n[Zircon Zity]\n", "\na = 3.4:4\n", "\nsequence = B6A6\n",
                             "\nwarm-up = 600\n", "\nrelief = 315,50,0.5\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // What an image leaves out at its default is left out here too.
    EXPECT_EQ(text.find("sequence = AB\n"), std::string::npos) << text;

    // The second argument is not opened as a file; it is the name that messages give, as the
    // damaged cases below show.
    const bookmarks_read read = parse_bookmarks(text, "bookmarks");
    EXPECT_EQ(read.error, "");
    // Compares names, views and their order, each double exactly.
    EXPECT_EQ(read.bookmarks, kept);
    // An empty text is an empty list and no fault, although it lacks the first line that a text
    // starting with [Start] is refused for below.
    EXPECT_EQ(parse_bookmarks("", "bookmarks").bookmarks.size(), 0u);
    EXPECT_EQ(parse_bookmarks("", "bookmarks").error, "");
}

// Covers the looseness a hand-edited file needs: a carriage return at a line's end, a # comment,
// blank lines, and spaces around the name, the option and its value.
TEST(BookmarksFile, APersonsEditsAreTakenAndWhatIsLeftOutHasItsDefault) {
    const bookmarks_read read = parse_bookmarks(
        "Kestrova bookmarks 1\r\n"
        "# mine\n"
        "\n"
        "  [  Corner ]  \n"
        "iterations=64\n"
        "  a =   3:4  \n",
        "bookmarks");
    ASSERT_EQ(read.error, "");
    lyap_view corner;
    corner.iterations = 64;
    // "3:4" gives both ends of the range, but a_max is 4 by default, so setting a_min is enough to
    // build the expected view.
    corner.a_min = 3;
    EXPECT_EQ(read.bookmarks, (std::vector<bookmark>{{"Corner", corner}}));
}

// One faulty text with the outcome it must have. The error is compared in full, so rewording a
// message means changing its case here too.
struct damaged_case {
    const char *text;
    const char *error;     // the whole message
    std::size_t readable;  // bookmarks read before the fault
};

class damaged_file : public ::testing::TestWithParam<damaged_case> {};

// Parsing works on the text alone, so the path need not exist; it is there to be quoted in the
// message. The bookmarks read before the fault come back together with the error.
TEST_P(damaged_file, IsReportedAtItsLineAndWhatCameBeforeIsKept) {
    const bookmarks_read read = parse_bookmarks(GetParam().text, "/conf/bookmarks");
    EXPECT_EQ(read.error, GetParam().error);
    EXPECT_EQ(read.bookmarks.size(), GetParam().readable);
}

// A bookmark counts once the next name line or the end of the text closes it. With [One], [Two]
// and then "zoom = 2", One was closed by [Two] and is kept, while Two is dropped with its faulty
// line: 1 readable. With a fault inside [One] itself the count is 0.
INSTANTIATE_TEST_SUITE_P(
    faults, damaged_file,
    ::testing::Values(
        damaged_case{"[Start]\niterations = 64\n",
                     "'/conf/bookmarks', line 1: not a bookmarks file of Kestrova: its first line "
                     "is not 'Kestrova bookmarks 1'",
                     0},
        damaged_case{"Kestrova bookmarks 2\n",
                     "'/conf/bookmarks', line 1: not a bookmarks file of Kestrova: its first line "
                     "is not 'Kestrova bookmarks 1'",
                     0},
        damaged_case{"Kestrova bookmarks 1\n[One]\n[Two]\nzoom = 2\n",
                     "'/conf/bookmarks', line 4: unknown option 'zoom'", 1},
        damaged_case{"Kestrova bookmarks 1\n[One]\nsize = 64x64\n",
                     "'/conf/bookmarks', line 3: unknown option 'size'", 0},
        damaged_case{"Kestrova bookmarks 1\n[One]\n[Two]\niterations = 63\n",
                     "'/conf/bookmarks', line 4: iterations: expected an even number from 0 to "
                     "65536, got '63'",
                     1},
        damaged_case{"Kestrova bookmarks 1\niterations = 64\n",
                     "'/conf/bookmarks', line 2: an option before the first bookmark's name", 0},
        damaged_case{"Kestrova bookmarks 1\n[One]\na = 3:4\na = 2:3\n",
                     "'/conf/bookmarks', line 4: 'a' is given twice in one bookmark", 0},
        damaged_case{"Kestrova bookmarks 1\n[One]\n[One]\n",
                     "'/conf/bookmarks', line 3: There is already a bookmark named 'One'.", 1},
        damaged_case{"Kestrova bookmarks 1\n[]\n",
                     "'/conf/bookmarks', line 2: A bookmark needs a name.", 0},
        damaged_case{"Kestrova bookmarks 1\n[One\n",
                     "'/conf/bookmarks', line 2: a bookmark's name in brackets does not end with ]",
                     0},
        damaged_case{"Kestrova bookmarks 1\n[One]\niterations 64\n",
                     "'/conf/bookmarks', line 3: expected [NAME] or OPTION = VALUE, got "
                     "'iterations 64'",
                     0},
        // A fault of the options together is the bookmark's, at its name.
        damaged_case{"Kestrova bookmarks 1\n[One]\n\n[Two]\norder-colours = #000000,#ffffff\n",
                     "'/conf/bookmarks', line 4: the bookmark 'Two' is not a view: "
                     "--order-colours goes with --chaos-colours: a colouring has a gradient on "
                     "each side, or none",
                     1}));

// Two programs writing the file at once: every read finds one of the two lists whole, and the
// file ends as the last writer left it.
TEST(BookmarksFile, TwoWritersAtOnceNeverLeaveATornFile) {
    // The process number keeps test processes running at the same time out of each other's folder.
    // It is read before the fork, so parent and child share one path.
    const fs::path folder =
        fs::temp_directory_path() / ("kestrova-bookmarks-" + std::to_string(getpid()));
    // Clears what an earlier process with the same number may have left, so the count of files at
    // the end starts from nothing.
    fs::remove_all(folder);
    const std::string path = (folder / "kestrova" / "bookmarks").string();
    std::vector<bookmark> first = sample_bookmarks();
    std::vector<bookmark> second = first;
    // The second list has 3 + 200 = 203 bookmarks against 3 in the first, so the two files differ
    // greatly in length and a mixture or a cut-off text equals neither list.
    for (int i = 0; i < 200; ++i) second.push_back({"Extra " + std::to_string(i), {}});
    // Neither folder in the path exists yet, so this write also has to create them. It comes
    // before the fork, so the two writers start with the file in place.
    ASSERT_EQ(write_bookmarks(path, first), "");
    constexpr int writes = 300;
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    // The child has its own copy of memory, so a failed expectation there would not reach this
    // process; it reports through its exit status. It leaves by _exit, which skips the exit
    // handlers and stdio flushing inherited from the parent and never returns into the test
    // runner.
    if (other == 0) {
        for (int i = 0; i < writes; ++i)
            if (!write_bookmarks(path, second).empty()) _exit(1);
        _exit(0);
    }
    int torn = 0;
    for (int i = 0; i < writes; ++i) {
        ASSERT_EQ(write_bookmarks(path, first), "");
        const bookmarks_read read = read_bookmarks(path);
        // The child may have replaced the file since the write above, so either whole list is
        // right. A read error counts as torn too.
        if (!read.error.empty() || (read.bookmarks != first && read.bookmarks != second)) ++torn;
    }
    int status = 0;
    // Once the child is reaped there is a single writer left, which makes the last write and read
    // below certain to agree.
    ASSERT_EQ(waitpid(other, &status, 0), other);
    // The exit status has meaning only after a normal exit, hence the order; a child ended by a
    // signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(torn, 0);
    ASSERT_EQ(write_bookmarks(path, second), "");
    EXPECT_EQ(read_bookmarks(path).bookmarks, second);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "kestrova"), fs::directory_iterator()),
              1);
    fs::remove_all(folder);
}

// The first argument wins if it is an absolute path. Null, empty and relative ones fall back to
// .config in the second, and with no absolute path in either the result is empty.
TEST(BookmarksFile, IsInTheConfigurationFolderThatTheEnvironmentNames) {
    EXPECT_EQ(bookmarks_path("/x/conf", "/home/p"), "/x/conf/kestrova/bookmarks");
    EXPECT_EQ(bookmarks_path(nullptr, "/home/p"), "/home/p/.config/kestrova/bookmarks");
    EXPECT_EQ(bookmarks_path("", "/home/p"), "/home/p/.config/kestrova/bookmarks");
    EXPECT_EQ(bookmarks_path("relative/conf", "/home/p"), "/home/p/.config/kestrova/bookmarks");
    EXPECT_EQ(bookmarks_path(nullptr, nullptr), "");
    EXPECT_EQ(bookmarks_path("conf", "home"), "");
}

TEST(BookmarkNames, EmptyLongControlAndTakenNamesAreRefused) {
    // The third argument of the calls below is the index of the bookmark being named. With two
    // kept, 2 is one past the end and stands for a new bookmark; 0 is One itself.
    const std::vector<bookmark> kept = {{"One", {}}, {"Two", {}}};
    EXPECT_EQ(bookmark_name_refusal("Three", kept, 2), "");
    EXPECT_EQ(bookmark_name_refusal("One", kept, 0), "") << "a bookmark keeps its own name";
    EXPECT_EQ(bookmark_name_refusal(std::string(64, 'x'), kept, 2), "");
    // 64 characters of two bytes each.
    std::string long_accents;
    // The limit counts characters, not bytes: this name is 128 bytes long and passes, while 65
    // single-byte letters are refused.
    for (int i = 0; i < 64; ++i) long_accents += "\u00e9";
    EXPECT_EQ(bookmark_name_refusal(long_accents, kept, 2), "");
    EXPECT_EQ(bookmark_name_refusal("", kept, 2), "A bookmark needs a name.");
    EXPECT_EQ(bookmark_name_refusal(std::string(65, 'x'), kept, 2),
              "A name has at most 64 characters.");
    EXPECT_EQ(bookmark_name_refusal("a\tb", kept, 2), "A name cannot hold a control character.");
    EXPECT_EQ(bookmark_name_refusal("Two", kept, 0), "There is already a bookmark named 'Two'.");
    // Spaces and tabs go from the ends only; the two spaces inside the name stay.
    EXPECT_EQ(trimmed_name("  Far  corner \t"), "Far  corner");
}

}  // namespace
