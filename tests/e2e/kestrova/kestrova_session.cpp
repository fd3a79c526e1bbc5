// Running kestrova on the test's display, finding its windows, looking at them and using them.
#include "tests/e2e/kestrova/kestrova_session.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>

namespace kestrova_e2e {
namespace {

using steady = std::chrono::steady_clock;

// Collects what the child needs before it is started: the binary first in the argument list and
// then the caller's arguments, the display's client environment with further entries appended, the
// processors it may use, and one log file in work_dir that takes both output streams.
kestrova_test::launch_options program_launch(const x_display &display, const std::string &binary,
                                             const std::vector<std::string> &args,
                                             std::vector<int> cpus, const std::string &work_dir,
                                             const std::string &home) {
    kestrova_test::launch_options program;
    program.args = {binary};
    program.args.insert(program.args.end(), args.begin(), args.end());
    program.environment = display.client_environment();
    // Without a pictures folder of their own configured, the panels start in the home folder.
    program.environment.push_back("HOME=" + home);
    program.environment.push_back("XDG_CONFIG_HOME");
    // SDL's software renderer presents the framebuffer unchanged; X11 whatever else is around.
    program.environment.push_back("SDL_RENDER_DRIVER=software");
    program.environment.push_back("SDL_VIDEODRIVER=x11");
    program.cpus = std::move(cpus);
    program.out = program.err = kestrova_test::output::log_file;
    program.log_file = work_dir + "/kestrova.log";
    return program;
}

// xdotool reads a window name as a regular expression that may match anywhere in the title, so the
// anchors keep "Open" from also finding "Open file". The title goes in unescaped, so characters
// such as a dot or a bracket keep their pattern meaning.
std::string exact_title(const std::string &title) { return "^" + title + "$"; }

std::string make_home(const std::string &work_dir) {
    const std::string home = work_dir + "/home";
    std::error_code ignored;
    // Only the last level is created, so work_dir must exist already. A home left by an earlier
    // run is no error, and a failure is not reported here: the path is returned either way.
    std::filesystem::create_directory(home, ignored);
    return home;
}

}  // namespace

// The header declares home_ before program_, and members are initialised in that order;
// program_launch reads home_, so the two must not be swapped. The display is kept by reference and
// has to outlive the session.
kestrova_session::kestrova_session(const x_display &display, const std::string &binary,
                                   std::vector<int> cpus, const std::string &work_dir,
                                   const std::vector<std::string> &args)
    : display_(display),
      binary_(binary),
      home_(make_home(work_dir)),
      program_(program_launch(display, binary, args, std::move(cpus), work_dir, home_)) {}

std::vector<int> kestrova_session::leftover_processes() const {
    namespace fs = std::filesystem;
    std::error_code error;
    // The exe links in /proc hold absolute, resolved paths, so a relative or symlinked binary_
    // would never compare equal without this.
    const fs::path binary = fs::canonical(binary_, error);
    const std::string display = "DISPLAY=" + display_.name();
    std::vector<int> pids;
    for (const fs::directory_entry &entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // /proc also lists entries such as "self" and "meminfo"; only all-digit names are process
        // ids, which is also what std::stoi below relies on.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code unreadable;
        // A process that has just ended, or whose link may not be read, gives an empty path here
        // instead of an exception and is passed over.
        if (fs::read_symlink(entry.path() / "exe", unreadable) != binary) continue;
        // Its environment holds NUL-separated entries; ours is among them if it is this run's.
        std::ifstream environ_file(entry.path() / "environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(environ_file)),
                                      std::istreambuf_iterator<char>());
        std::istringstream entries(environment);
        // Whole entries are compared, so display ":1" is not mistaken for ":10", as a substring
        // search would do.
        for (std::string item; std::getline(entries, item, '\0');) {
            if (item == display) {
                pids.push_back(std::stoi(name));
                break;
            }
        }
    }
    return pids;
}

int kestrova_session::running_workers() const {
    namespace fs = std::filesystem;
    // Linux keeps one directory per live thread here, with the thread's name in its comm file. If
    // the directory cannot be opened, the loop has nothing to visit and the count is 0.
    const fs::path tasks = fs::path("/proc") / std::to_string(program_.pid()) / "task";
    std::error_code error;
    int running = 0;
    for (const fs::directory_entry &task : fs::directory_iterator(tasks, error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        // A thread that ends between the listing and this read yields no name and is not counted.
        if (std::getline(comm, name) && name == "lcalc1") ++running;
    }
    return running;
}

std::string kestrova_session::wait_for_window(const std::string &title,
                                              std::chrono::milliseconds bound) {
    const auto deadline = steady::now() + bound;
    // The bound is checked before each search, so a bound of zero returns empty without looking,
    // and a search already begun may finish a little past the deadline.
    while (steady::now() < deadline && !program_.exited()) {
        const kestrova_test::run_result found =
            display_.run({"xdotool", "search", "--onlyvisible", "--name", exact_title(title)});
        std::istringstream ids(found.out);
        std::string id;
        // Several windows may match, one id per line; the first is taken. A search without a match
        // leaves nothing to extract, and the loop goes on.
        if (found.ok && ids >> id) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// Unlike wait_for_window this asks once and leaves out --onlyvisible, so a hidden window still
// counts. A search that fails is reported as no window.
bool kestrova_session::window_exists(const std::string &title) const {
    const kestrova_test::run_result found =
        display_.run({"xdotool", "search", "--name", exact_title(title)});
    return found.ok && found.out.find_first_not_of(" \n") != std::string::npos;
}

std::optional<rgb_image> kestrova_session::screenshot(const std::string &window) const {
    // The picture comes back on import's standard output; the depth is forced to 8 because
    // from_ppm takes only 8-bit samples.
    const kestrova_test::run_result shot =
        display_.run({"import", "-window", window, "-depth", "8", "ppm:-"});
    if (!shot.ok) return std::nullopt;
    return rgb_image::from_ppm(shot.out);
}

bool kestrova_session::xdotool(const std::vector<std::string> &args) const {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    return display_.run(command).ok;
}

bool kestrova_session::move_pointer(const std::string &window, int x, int y) const {
    // With --window the coordinates count from the window's top-left corner, so a pixel position
    // found in its screenshot can be passed on unchanged.
    return xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
}

}  // namespace kestrova_e2e
