// Running kestrova on the test's display, finding its windows, looking at them and using them.
#include "tests/e2e/kestrova/kestrova_session.h"

#include <sstream>
#include <thread>

namespace kestrova_e2e {
namespace {

using steady = std::chrono::steady_clock;

launch_options program_launch(const x_display &display, const std::string &binary,
                              std::vector<int> cpus, const std::string &work_dir) {
    launch_options program;
    program.args = {binary};
    program.environment = display.client_environment();
    // SDL's software renderer presents the framebuffer unchanged; X11 whatever else is around.
    program.environment.push_back("SDL_RENDER_DRIVER=software");
    program.environment.push_back("SDL_VIDEODRIVER=x11");
    program.cpus = std::move(cpus);
    program.log_file = work_dir + "/kestrova.log";
    return program;
}

std::string exact_title(const std::string &title) { return "^" + title + "$"; }

}  // namespace

kestrova_session::kestrova_session(const x_display &display, const std::string &binary,
                                   std::vector<int> cpus, const std::string &work_dir)
    : display_(display), program_(program_launch(display, binary, std::move(cpus), work_dir)) {}

std::string kestrova_session::wait_for_window(const std::string &title,
                                              std::chrono::milliseconds bound) {
    const auto deadline = steady::now() + bound;
    while (steady::now() < deadline && !program_.exited()) {
        const tool_result found =
            display_.run({"xdotool", "search", "--onlyvisible", "--name", exact_title(title)});
        std::istringstream ids(found.out);
        std::string id;
        if (found.ok && ids >> id) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

bool kestrova_session::window_exists(const std::string &title) const {
    const tool_result found = display_.run({"xdotool", "search", "--name", exact_title(title)});
    return found.ok && found.out.find_first_not_of(" \n") != std::string::npos;
}

std::optional<rgb_image> kestrova_session::screenshot(const std::string &window) const {
    const tool_result shot = display_.run({"import", "-window", window, "-depth", "8", "ppm:-"});
    if (!shot.ok) return std::nullopt;
    return rgb_image::from_ppm(shot.out);
}

bool kestrova_session::xdotool(const std::vector<std::string> &args) const {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    return display_.run(command).ok;
}

bool kestrova_session::move_pointer(const std::string &window, int x, int y) const {
    return xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
}

}  // namespace kestrova_e2e
