// The built kestrova run as a person runs it from a shell: --help and --version as kestrova-render
// has them, and bad arguments refused with one line and status 2 before any window opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

// Far longer than a refusal or a help text takes, even sanitized.
constexpr auto run_bound = std::chrono::seconds(60);

// A fresh empty directory, removed with everything in it at the end of its scope.
class scratch_directory {
  public:
    scratch_directory() {
        std::string pattern = (fs::temp_directory_path() / "kestrova-command-line-XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~scratch_directory() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    scratch_directory(const scratch_directory &) = delete;
    scratch_directory &operator=(const scratch_directory &) = delete;

    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
};

// The program with `args` in `directory`, with no display to open: whatever it reports is about
// its arguments, and had it got past them it would have said it found no display.
kestrova_test::run_result run_program(const std::string &program,
                                      const std::vector<std::string> &args,
                                      const fs::path &directory = {}) {
    kestrova_test::launch_options run;
    run.args = {program};
    run.args.insert(run.args.end(), args.begin(), args.end());
    run.environment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    run.directory = directory.string();
    return kestrova_test::run(run, run_bound);
}

// The column at which the help text of --help begins, in a help text's option list.
std::size_t help_column(const std::string &usage) {
    const std::size_t line = usage.find("\n  --help ");
    if (line == std::string::npos) return std::string::npos;
    const std::size_t text = usage.find("show this text", line);
    return text == std::string::npos ? text : text - line - 1;
}

TEST(KestrovaCommandLine, HelpAndVersionAreKestrovaRendersInTheirForm) {
    const kestrova_test::run_result render_help = run_program(KESTROVA_RENDER, {"--help"});
    const kestrova_test::run_result help = run_program(KESTROVA, {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("Usage: kestrova [options] [IMAGE]\n")) << help.out;
    for (const char *option : {"\n  --size WxH ", "\n  --fit ", "\n  --help ", "\n  --version "})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << " is not described";
    // The options' texts stand in kestrova-render's column, and the exit statuses are named.
    ASSERT_TRUE(render_help.ok) << render_help.err;
    EXPECT_NE(help_column(render_help.out), std::string::npos);
    EXPECT_EQ(help_column(help.out), help_column(render_help.out)) << help.out;
    for (const std::string *usage : {&render_help.out, &help.out})
        EXPECT_NE(usage->find("\nExit status: 0 "), std::string::npos) << *usage;

    const kestrova_test::run_result render_version = run_program(KESTROVA_RENDER, {"--version"});
    const kestrova_test::run_result version = run_program(KESTROVA, {"--version"});
    ASSERT_TRUE(render_version.out.starts_with("kestrova-render ")) << render_version.out;
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out, "kestrova " + render_version.out.substr(16));
}

TEST(KestrovaCommandLine, BadArgumentsGetOneLineAndStatusTwoBeforeAnyWindow) {
    scratch_directory dir;
    ASSERT_FALSE(dir.path().empty()) << "cannot make a scratch directory";
    for (const char *name : {"a.png", "b.png"}) std::ofstream(dir.path() / name) << "x";
    fs::create_directory(dir.path() / "pictures");

    struct bad_case {
        std::vector<std::string> args;
        std::string named;  // what the line must name
    };
    const bad_case cases[] = {
        {{"--sise", "100x100"}, "'--sise'"},
        {{"--size", "63x100"}, "--size"},
        {{"--size", "4097x64"}, "--size"},
        {{"--size", "12"}, "--size"},
        {{"--size", "100x100x7"}, "--size"},
        {{"--size"}, "--size"},
        {{"missing.png"}, "'missing.png'"},
        {{"pictures"}, "'pictures'"},
        {{"a.png", "b.png"}, "'b.png'"},
        {{"--size", "800x600", "a.png", "missing.png"}, "'missing.png'"},
    };
    for (const bad_case &c : cases) {
        const kestrova_test::run_result r = run_program(KESTROVA, c.args, dir.path());
        SCOPED_TRACE(testing::PrintToString(c.args) + ": " + r.err);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.starts_with("kestrova: "));
        EXPECT_NE(r.err.find(c.named), std::string::npos);
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line";
        EXPECT_EQ(r.err.find("display"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
