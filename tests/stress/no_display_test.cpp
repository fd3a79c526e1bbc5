// The real kestrova where there is no display to open: one clear line on stderr and exit 1,
// soon, rather than a window nobody sees.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;

// Runs the program with this process's environment less the named variables, plus the given
// ones, its standard output and error together; kills it if it has not ended within the timeout.
kestrova_test::run_result run_without(const std::vector<std::string> &removed,
                                      const std::vector<std::string> &added,
                                      std::chrono::milliseconds timeout) {
    kestrova_test::launch_options program;
    program.args = {KESTROVA_BINARY};
    program.environment = removed;
    program.environment.insert(program.environment.end(), added.begin(), added.end());
    program.err = kestrova_test::output::to_stdout;
    return kestrova_test::run(program, timeout);
}

// An X display that no server serves: Xvfb and desktops number theirs from 0 upwards.
constexpr const char *missing_display = ":64999";

struct no_display_case {
    const char *name;
    bool names_a_display;  // DISPLAY names a display that is not there, rather than none
};

void PrintTo(const no_display_case &c, std::ostream *out) { *out << c.name; }

class no_display : public ::testing::TestWithParam<no_display_case> {};

TEST_P(no_display, says_so_once_and_exits_1) {
    const std::vector<std::string> removed = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::string> added;
    if (GetParam().names_a_display) added.push_back(std::string("DISPLAY=") + missing_display);
    const kestrova_test::run_result o = run_without(removed, added, 20s);
    ASSERT_NE(o.status, -1) << "kestrova did not end; it wrote: " << o.out << o.err;
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_TRUE(std::regex_match(o.out, std::regex("kestrova: cannot open a display: [^\n]+\n")))
        << "what it wrote: " << o.out;
}

INSTANTIATE_TEST_SUITE_P(cases, no_display,
                         ::testing::Values(no_display_case{"none_set", false},
                                           no_display_case{"one_not_there", true}),
                         [](const ::testing::TestParamInfo<no_display_case> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
