// Tests of the distributed-render scripts run as a person runs them: scripts/render-distributed
// over the real GNU parallel, and scripts/render-band.sbatch as a Slurm job array task.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/render_process.h"
#include "tools/png_text.h"

namespace {

namespace fs = std::filesystem;

// Runs the two scripts as child processes and judges them by exit status, standard error and the
// files they leave. Where a run should succeed, the usual measure is a one-run render of the same
// view, made directly with kestrova-render, whose bytes the script's output must equal. Where a
// run is refused, fails or is stopped, the output folder must hold nothing new. The
// render-distributed tests share a fixture that keeps the working folder, the temporary folder and
// the helper programs apart, so leftovers show up in a plain folder listing; the Slurm test sets
// up its own folder and needs no GNU parallel.
constexpr const char *distributed = KESTROVA_SCRIPTS_DIR "/render-distributed";
constexpr const char *band_task = KESTROVA_SCRIPTS_DIR "/render-band.sbatch";

// Runs kestrova-render and expects it to succeed.
void render(const std::vector<std::string> &args, const fs::path &directory) {
    // A fatal assertion in a helper returns from the helper alone: the test that called it is
    // marked failed but runs on to its next statement.
    const kestrova_test::run_result r = run_render(args, directory);
    ASSERT_EQ(r.status, 0) << ::testing::PrintToString(args) << ": " << r.err;
}

bool one_line(const std::string &text) {
    // The first newline must also be the last character. The empty check is needed because for
    // empty text both find() and size() - 1 give npos, which would compare equal. Text with no
    // newline at the end is refused, and so is a second line.
    return !text.empty() && text.find('\n') == text.size() - 1;
}

// Writes an executable shell script.
void write_script(const fs::path &file, const std::string &body) {
    // The stream is a temporary, closed at the end of this statement. The script must be closed
    // for writing before it is run, or Linux refuses to execute it as a busy file.
    std::ofstream(file) << "#!/bin/bash\n" << body;
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
}

std::string stored(const fs::path &file, const std::string &keyword) {
    // The first entry with the keyword wins. A missing one comes back as "(none)", so a failed
    // comparison shows it apart from an entry that is there but empty.
    for (const auto &[key, value] : read_png_text(file.string()).text) {
        if (key == keyword) {
            return value;
        }
    }
    return "(none)";
}

// A file that does not exist gives no lines rather than an error, which lets a test poll a file
// that its child has yet to create.
std::vector<std::string> lines_of(const fs::path &file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Whether a process of this pid runs (a zombie has ended).
bool running(const std::string &pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The line reads like "123 (name) S 1 ...", and the name may itself hold spaces and
    // parentheses, so the state letter is found from the last ')', two characters on. If the
    // process is gone the file cannot be read, the text is empty and the answer is false.
    const std::string::size_type end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

// A scratch folder to run the script in, one for its temporary folder (its TMPDIR), and one
// for the programs it is given.
class script_test : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test's body from running, so a machine without parallel
        // reports these tests as skipped, not failed.
        if (!kestrova_test::on_path("parallel")) {
            GTEST_SKIP() << "GNU parallel is not installed";
        }
    }

    // Relative names in `args` are looked up in `dir`, where the script starts. The result holds
    // its own copy of the arguments, so a test that changes its list afterwards must call this
    // again, and add its extra environment again too.
    kestrova_test::launch_options script(std::vector<std::string> args) const {
        kestrova_test::launch_options launch;
        launch.args = {distributed};
        launch.args.insert(launch.args.end(), args.begin(), args.end());
        launch.directory = dir.path().string();
        launch.environment = {"TMPDIR=" + temporary.path().string()};
        return launch;
    }

    // A kestrova-render that first runs `before`, with the band's arguments in "$@".
    std::string render_after(const std::string &name, const std::string &before) const {
        const fs::path program = programs.path() / name;
        // With exec the renderer takes the place of the shell and keeps its process id, so a `$$`
        // written by `before` is the id of the render itself. The quoted "$@" hands on arguments
        // with spaces unsplit.
        write_script(program, before + "\nexec '" KESTROVA_RENDER_PATH "' \"$@\"\n");
        return program.string();
    }

    scratch_directory dir;
    scratch_directory temporary;
    // Markers, pid files and wrapper scripts go here and not into `dir`, whose listing the tests
    // compare with an exact set of names.
    scratch_directory programs;
};

using RenderDistributed = script_test;

TEST_F(RenderDistributed, RefusesBadArgumentsAndOutputsBeforeAnyBand) {
    // The wrapper creates the file "rendered" before it renders, so that file's absence proves
    // that no band was started.
    const std::string program =
        render_after("render", ": >'" + (programs.path() / "rendered").string() + "'");
    fs::create_directory(dir.path() / "folder.png");
    std::ofstream(dir.path() / "kept.png") << "not to be replaced";
    // Without an option this call replaces the whole mode, leaving 0440: the file exists but its
    // owner may not write it.
    fs::permissions(dir.path() / "kept.png", fs::perms::owner_read | fs::perms::group_read);
    struct bad_case {
        std::vector<std::string> args;
        int status;
    };
    // Status 2 is for arguments that are refused, 1 for an output that cannot be written. Bash
    // arithmetic evaluates an array subscript, command substitution included, so a script that
    // calculated with "jobs[$(touch X)]" before checking it would leave a file X in the folder. It
    // would likewise read "010" as octal 8, and 99999999999999999999 does not fit its 64-bit
    // integers.
    const std::vector<bad_case> cases = {
        {{"-j", "0", "o.png"}, 2},
        {{"-j", "-3", "o.png"}, 2},
        {{"-j", "2x", "o.png"}, 2},
        {{"-j", "jobs[$(touch X)]", "o.png"}, 2},
        {{"--bands", "jobs[$(touch X)]", "o.png"}, 2},
        {{"--bands", "010", "o.png"}, 2},
        {{"--bands", "65537", "o.png"}, 2},
        {{"--bands", "99999999999999999999", "o.png"}, 2},
        {{"o.png", "--bands"}, 2},
        {{"--bands"}, 2},
        {{"-j"}, 2},
        {{}, 2},
        {{"o.png", "--exponents", "x.npy"}, 2},
        {{"o.png", "--exponents=x.npy"}, 2},
        {{"o.png", "--frames", "3", "--to", "3:4,3:4"}, 2},
        {{"o.png", "--size"}, 2},
        // The merge would draw the sheet, and there is none without --scan.
        {{"o.png", "--scan-sheet", "sheet.png"}, 2},
        {{"o.png", "--scan-best=4"}, 2},
        {{"o.jpg"}, 2},
        {{"folder.png"}, 1},
        {{"kept.png"}, 1},
        {{"missing/o.png"}, 1},
    };
    for (const bad_case &c : cases) {
        // The case's own arguments come last, so an option such as a lone "--bands" really is left
        // without a value, and the empty case names no output.
        std::vector<std::string> args = {"--render", program};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const kestrova_test::run_result r = kestrova_test::run(script(args), render_bound);
        const std::string name = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.status) << name << ": " << r.err;
        EXPECT_TRUE(one_line(r.err)) << name << ": " << r.err;
        std::vector<std::string> entries = dir.entries();
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{"folder.png", "kept.png"})) << name;
        EXPECT_FALSE(fs::exists(programs.path() / "rendered")) << name << ": a band was rendered";
        EXPECT_EQ(temporary.entries(), std::vector<std::string>{}) << name;
        // Clears what a failing case may have left, so that the next one is not blamed for it.
        // Removing a file that is not there is no error.
        fs::remove(programs.path() / "rendered");
        fs::remove(dir.path() / "X");
        fs::remove(dir.path() / "o.png");
    }
}

// The source image stores 3 threads while the script is held to one processor. Had the bands taken
// their thread count from the machine, they would be of another view and the bytes would differ
// from the one-run image.
TEST_F(RenderDistributed, AViewFromAnImageKeepsItsThreadsFromAnyFolder) {
    // One processor here, three stored: the bands must be of the stored view.
    render({"--size", "45x31", "--threads", "3", "--palette", "1", "src.png"}, dir.path());
    render({"--from", "src.png", "--contrast", "200", "one-run.png"}, dir.path());
    // The option is given both as two words and joined by '=', since the script must recognise
    // either form to find the source image.
    for (const std::vector<std::string> &from :
         {std::vector<std::string>{"--from", "src.png"}, {"--from=src.png"}}) {
        std::vector<std::string> args = {"--bands", "5", "--render", KESTROVA_RENDER_PATH,
                                         "distributed.png"};
        args.insert(args.end(), from.begin(), from.end());
        args.insert(args.end(), {"--contrast", "200"});
        kestrova_test::launch_options launch = script(args);
        launch.cpus = {kestrova_test::allowed_cpus().front()};
        const kestrova_test::run_result r = kestrova_test::run(launch, render_bound);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << "no progress when standard error is not a terminal";
        EXPECT_EQ(stored(dir.path() / "distributed.png", "Kestrova threads"), "3");
        EXPECT_EQ(read_file(dir.path() / "distributed.png"), read_file(dir.path() / "one-run.png"));
        EXPECT_EQ(temporary.entries(), std::vector<std::string>{});
    }
}

TEST_F(RenderDistributed, TheStitchWritesTheFormatAndTheOutputAsked) {
    const std::vector<std::string> view = {"--size", "40x30", "--threads", "2"};
    std::vector<std::string> one_run = view;
    // The name's ending says nothing of a format, so --format alone has to reach the final stitch.
    one_run.insert(one_run.end(), {"--format", "pgm", "one-run.image"});
    render(one_run, dir.path());
    std::vector<std::string> args = {"--bands", "3", "--render", KESTROVA_RENDER_PATH,
                                     "distributed.image"};
    args.insert(args.end(), view.begin(), view.end());
    args.insert(args.end(), {"--format", "pgm"});
    kestrova_test::run_result r = kestrova_test::run(script(args), render_bound);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path() / "distributed.image"), read_file(dir.path() / "one-run.image"));

    // Standard output, when it is not a terminal.
    render({"--size", "40x30", "--threads", "2", "one-run.png"}, dir.path());
    args = {"--bands", "3", "--render", KESTROVA_RENDER_PATH, "-"};
    args.insert(args.end(), view.begin(), view.end());
    r = kestrova_test::run(script(args), render_bound);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_file(dir.path() / "one-run.png"));
}

// A volume's bands are slices, NumPy arrays stitched into OUTPUT, each band on the processors
// its job has: no thread count changes a volume.
TEST_F(RenderDistributed, AVolumeStitchesToTheOneRunArray) {
    const std::vector<std::string> view = {"--volume",        "23x13x9",    "--c",
                                           "2.2:3.8",         "--sequence", "BCABA",
                                           "--exponent-type", "float64"};
    std::vector<std::string> one_run = view;
    one_run.push_back("one-run.npy");
    render(one_run, dir.path());
    std::vector<std::string> args = {
        "-j", "3", "--bands", "4", "--render", KESTROVA_RENDER_PATH, "distributed.npy"};
    args.insert(args.end(), view.begin(), view.end());
    const kestrova_test::run_result r = kestrova_test::run(script(args), render_bound);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path() / "distributed.npy"), read_file(dir.path() / "one-run.npy"));
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{});

    // Index 6 is the output's name, after three options with their values. The same volume asked
    // for as a .png must be refused as a bad argument.
    args[6] = "distributed.png";
    const kestrova_test::run_result refused = kestrova_test::run(script(args), render_bound);
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(one_line(refused.err)) << refused.err;
}

// A sequence text, with the parentheses and space a shell would read or split, reaches every band
// as one word: the bands make the one-run image, the text kept beside the letters.
TEST_F(RenderDistributed, ASequenceTextReachesEveryBandAsOneWord) {
    const std::vector<std::string> view = {"--size", "40x30",      "--threads",
                                           "2",      "--sequence", "(ab)2 b"};
    std::vector<std::string> one_run = view;
    one_run.push_back("one-run.png");
    render(one_run, dir.path());
    std::vector<std::string> args = {"--bands", "3", "--render", KESTROVA_RENDER_PATH,
                                     "distributed.png"};
    args.insert(args.end(), view.begin(), view.end());
    const kestrova_test::run_result r = kestrova_test::run(script(args), render_bound);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path() / "distributed.png"), read_file(dir.path() / "one-run.png"));
    // Equal bytes would also result if both runs had dropped the text, so its presence is checked
    // by itself.
    EXPECT_EQ(stored(dir.path() / "distributed.png", "Kestrova sequence text"), "(ab)2 b");
}

TEST_F(RenderDistributed, AScanInSharesMergesIntoTheOneRunTableAndSheet) {
    // The list ends with --scan-sheet on purpose: whatever is appended next becomes its value. The
    // one-run call appends the sheet and then the table; the distributed call names its table
    // first and appends just the sheet.
    const std::vector<std::string> scan = {"--scan", "--scan-length", "5",     "--scan-grid",
                                           "2",      "--size",        "16x16", "--iterations",
                                           "32",     "--scan-best",   "6",     "--scan-sheet"};
    std::vector<std::string> one_run = scan;
    one_run.insert(one_run.end(), {"one-run.png", "one-run.csv"});
    render(one_run, dir.path());
    std::vector<std::string> args = {
        "--bands", "3", "-j", "2", "--render", KESTROVA_RENDER_PATH, "distributed.csv"};
    args.insert(args.end(), scan.begin(), scan.end());
    args.push_back("distributed.png");
    const kestrova_test::run_result r = kestrova_test::run(script(args), render_bound);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path() / "distributed.csv"), read_file(dir.path() / "one-run.csv"));
    EXPECT_EQ(read_file(dir.path() / "distributed.png"), read_file(dir.path() / "one-run.png"));
}

TEST_F(RenderDistributed, HostsReachedBySshSendTheirBandsBack) {
    // An ssh that runs the command here, in a home folder of its own and with the login's
    // shell in SHELL (which parallel's worker on the host runs the band with), as ssh to this
    // very machine by its name does; and a host that cannot be reached.
    const fs::path home = programs.path() / "home";
    fs::create_directory(home);
    const fs::path ssh = programs.path() / "ssh";
    // Leading words that begin with '-' are dropped one at a time, the next word is taken as the
    // host, and the rest are joined into one command line for a shell, as ssh does. The host
    // "down" prints a connection error and exits with 255, the status ssh uses for its own
    // failures.
    write_script(ssh,
                 "while [ $# -gt 0 ]; do case $1 in -*) shift ;; *) break ;; esac; done\n"
                 "host=$1; shift; [ \"${1:-}\" = -- ] && shift\n"
                 "if [ \"$host\" = down ]; then\n"
                 "    echo \"ssh: connect to host down port 22: Connection refused\" >&2\n"
                 "    exit 255\n"
                 "fi\n"
                 "export SHELL=/bin/bash\n"
                 "cd '" +
                     home.string() + "' && exec bash -c \"$*\"\n");
    const std::vector<std::string> view = {"--size", "45x31", "--threads", "3", "--palette", "2"};
    std::vector<std::string> one_run = view;
    one_run.push_back("one-run.png");
    render(one_run, dir.path());

    // Two jobs at a time go to "thishost" through the ssh above and one runs here, since ':' is
    // parallel's name for the local machine, reached without ssh. The list of hosts must stay at
    // index 1, where it is replaced further down.
    std::vector<std::string> args = {"--sshlogin", "2/thishost,1/:",     "--bands",        "5",
                                     "--render",   KESTROVA_RENDER_PATH, "distributed.png"};
    args.insert(args.end(), view.begin(), view.end());
    kestrova_test::launch_options launch = script(args);
    launch.environment.push_back("PARALLEL_SSH=" + ssh.string());
    kestrova_test::run_result r = kestrova_test::run(launch, render_bound);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path() / "distributed.png"), read_file(dir.path() / "one-run.png"));
    // An iterator over an empty folder equals the end iterator, so this holds just when the bands
    // sent to the host were cleaned up there.
    EXPECT_EQ(fs::directory_iterator(home), fs::directory_iterator()) << "files left on the host";
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{});

    // The good image has to go first, so that the listing after the failed run shows that it wrote
    // no output of its own.
    fs::remove(dir.path() / "distributed.png");
    args[1] = "1/down,1/:";
    launch = script(args);
    launch.environment.push_back("PARALLEL_SSH=" + ssh.string());
    r = kestrova_test::run(launch, render_bound);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(one_line(r.err)) << r.err;
    EXPECT_NE(r.err.find("on down"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Connection refused"), std::string::npos) << r.err;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"one-run.png"});
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{});

    // A scan's list named from here is found by the host, whose folder is another.
    std::ofstream(dir.path() / "list.txt") << "AB\nA2B3\n(AB)2C\n";
    const std::vector<std::string> scan = {"--scan", "--scan-list", "list.txt", "--size", "16x16"};
    std::vector<std::string> scan_run = scan;
    scan_run.push_back("one-run.csv");
    render(scan_run, dir.path());
    // No ':' this time, so the shares run through the ssh, in the home folder, where there is no
    // list.txt. A local share would have found the list by its plain name.
    args = {"--sshlogin", "2/thishost",         "--bands",        "3",
            "--render",   KESTROVA_RENDER_PATH, "distributed.csv"};
    args.insert(args.end(), scan.begin(), scan.end());
    launch = script(args);
    launch.environment.push_back("PARALLEL_SSH=" + ssh.string());
    r = kestrova_test::run(launch, render_bound);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path() / "distributed.csv"), read_file(dir.path() / "one-run.csv"));
}

TEST_F(RenderDistributed, ASignalStopsTheBandsBeforeTheirFolderGoes) {
    const fs::path pids = programs.path() / "pids";
    // The wrapper appends its process id and then becomes the render, so the file lists the very
    // processes that the signal has to end.
    const std::string program = render_after("render", "echo $$ >>'" + pids.string() + "'");
    for (const int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
        // Ids from the previous signal's run would otherwise count as bands already started.
        fs::remove(pids);
        // Far too long to finish while the test waits.
        kestrova_test::child_process run(
            script({"-j", "2", "--bands", "4", "--render", program, "o.png", "--size", "4096x4096",
                    "--iterations", "65536", "--threads", "1"}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Waits until both job slots have a band running, so that the signal arrives in
        // mid-render. The deadline turns a script that never starts them into a failed assertion
        // instead of a hang.
        while (lines_of(pids).size() < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(lines_of(pids).size(), 2u) << "the bands did not start";
        ASSERT_EQ(kill(run.pid(), signal_number), 0);
        // The shell's convention for a death by signal: 129 for SIGHUP, 130 for SIGINT, 143 for
        // SIGTERM.
        EXPECT_EQ(run.finish(render_bound).status, 128 + signal_number) << strsignal(signal_number);
        for (const std::string &pid : lines_of(pids)) {
            // The script has already exited here, so a band still running has outlived it. The
            // check must come before the SIGKILL, which is there to stop such a band from working
            // on after a failed test; for a process already gone the kill just fails.
            EXPECT_FALSE(running(pid)) << strsignal(signal_number) << ": band " << pid << " runs";
            kill(std::stoi(pid), SIGKILL);
        }
        EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << strsignal(signal_number);
        EXPECT_EQ(temporary.entries(), std::vector<std::string>{}) << strsignal(signal_number);
    }
}

TEST_F(RenderDistributed, ShowsTheBandsDoneOnATerminal) {
    // Band 0 is held until the test has seen the others counted.
    const fs::path go = programs.path() / "go";
    // Spaces are put around the arguments so that " --band 0/" matches as a word of its own: "0/4"
    // is held, "1/4" is not. With two jobs, band 0 keeps one slot while bands 1, 2 and 3 pass
    // through the other, so the count must stop at 3 of 4.
    const std::string program = render_after("render",
                                             "case \" $* \" in *' --band 0/'*)\n"
                                             "    while [ ! -e '" +
                                                 go.string() + "' ]; do sleep 0.01; done ;;\nesac");
    // This is the master side of a pseudo-terminal, from which the test reads what the script
    // shows. O_NOCTTY keeps it from becoming the test's own controlling terminal.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(side, 0);
    const std::vector<std::string> view = {"--size", "40x30", "--threads", "2"};
    kestrova_test::launch_options launch =
        script({"-j", "2", "--bands", "4", "--render", program, "o.png"});
    launch.args.insert(launch.args.end(), view.begin(), view.end());
    // The last "bash" fills $0, so "$@" is the script and its arguments. Standard error is moved
    // onto the terminal passed as descriptor 3, which is then closed, and standard output is left
    // as it was.
    launch.args.insert(launch.args.begin(), {"/bin/bash", "-c", "exec \"$@\" 2>&3 3>&-", "bash"});
    launch.fd3 = side;
    kestrova_test::child_process run(launch);
    close(side);
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shown.find("3 of 4 bands") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        // Polling for at most 100 ms lets the loop come back to its deadline even when nothing is
        // shown. Output may arrive cut anywhere, so the pieces are gathered and the whole is
        // searched.
        pollfd ready{terminal, POLLIN, 0};
        char bytes[256];
        ssize_t n = 0;
        if (poll(&ready, 1, 100) > 0 && (n = read(terminal, bytes, sizeof bytes)) > 0) {
            shown.append(bytes, static_cast<std::size_t>(n));
        }
    }
    // Creates the empty file that lets band 0 go on. It must come before finish(), or the run
    // could not end. The braces matter: with parentheses the line would declare a variable named
    // `go`.
    std::ofstream{go};
    const kestrova_test::run_result r = run.finish(render_bound);
    // Closed after the run has ended, because a write to a terminal whose master side is gone
    // fails.
    close(terminal);
    EXPECT_NE(shown.find("render-distributed: 3 of 4 bands"), std::string::npos) << shown;
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> one_run = view;
    one_run.push_back("one-run.png");
    render(one_run, dir.path());
    EXPECT_EQ(read_file(dir.path() / "o.png"), read_file(dir.path() / "one-run.png"));
}

TEST(RenderBandTask, WritesIntoAnyFolderAndRefusesAViewWithoutItsThreads) {
    scratch_directory dir;
    render({"--size", "30x22", "--threads", "3", "src.png"}, dir.path());
    struct task_case {
        std::string folder;
        std::vector<std::string> view;
        int status;
    };
    // A view given by its size needs --threads, while --from takes them from the image; the scan
    // and the volume pass without. The folder "-bands" begins with a dash and must still be taken
    // as a folder, not as an option.
    const std::vector<task_case> cases = {
        {"-bands", {"--size", "30x22", "--threads", "2"}, 0},
        {"bands", {"--from", "src.png"}, 0},
        {"bands", {"--size", "30x22"}, 2},
        {"scan", {"--scan", "--scan-length", "3", "--size", "8x8"}, 0},
        {"scan", {"--scan", "--scan-length", "3", "--size", "8x8", "--scan-sheet", "s.png"}, 2},
        {"volume", {"--volume", "6x5x4", "--c", "2:4"}, 0},
    };
    for (const task_case &c : cases) {
        const std::string name = c.folder + " " + ::testing::PrintToString(c.view);
        fs::create_directory(dir.path() / c.folder);
        kestrova_test::launch_options task;
        task.args = {band_task, c.folder};
        task.args.insert(task.args.end(), c.view.begin(), c.view.end());
        task.directory = dir.path().string();
        // The environment of the second task in an array of two, numbered 0 and 1, so its output
        // must be band-1 and its share 1/2.
        task.environment = {"SLURM_ARRAY_TASK_ID=1", "SLURM_ARRAY_TASK_COUNT=2",
                            "SLURM_ARRAY_TASK_MIN=0", "SLURM_ARRAY_TASK_MAX=1",
                            std::string("KESTROVA_RENDER=") + KESTROVA_RENDER_PATH};
        const kestrova_test::run_result r = kestrova_test::run(task, render_bound);
        EXPECT_EQ(r.status, c.status) << name << ": " << r.err;
        // The kind of output is told by the first option, so a case must put --scan or --volume at
        // the front of its view.
        const bool scan = c.view.front() == "--scan";
        const bool volume = c.view.front() == "--volume";
        const fs::path band = dir.path() / c.folder /
                              (scan     ? "band-1.csv"
                               : volume ? "band-1.npy"
                                        : "band-1.png");
        if (c.status != 0) {
            EXPECT_TRUE(one_line(r.err)) << name << ": " << r.err;
            EXPECT_FALSE(fs::exists(band)) << name;
            EXPECT_FALSE(fs::exists(dir.path() / "s.png")) << name;
        } else if (scan) {
            // Share 1 of 2 of the five patterns up to 3, A, B, AB, AAB and ABB: B and AAB.
            EXPECT_EQ(lines_of(band).size(), 3u) << read_file(band);
        } else if (volume) {
            // The tabs on both sides make the match cover the whole entry, so a value such as 1/20
            // would not pass.
            EXPECT_NE(read_file(band).find("\tKestrova band=1/2\t"), std::string::npos) << name;
        } else {
            EXPECT_EQ(stored(band, "Kestrova band"), "1/2") << name;
        }
        // Folder names repeat among the cases: the band written by the --from case would otherwise
        // still be there when the refused case after it checks that none exists.
        fs::remove_all(dir.path() / c.folder);
    }
}

}  // namespace
