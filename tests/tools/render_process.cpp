// Spawning kestrova-render with its output captured, and scratch directories for its files.
#include "tests/tools/render_process.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

// Builds a render's command line, runs it, and gives each test a directory of its own to run it
// in. run_render is render_launch plus a wait bounded by render_bound; a caller that needs limits
// or another environment changes what render_launch returns and starts the child itself.
kestrova_test::launch_options render_launch(const std::vector<std::string> &args,
                                            const std::filesystem::path &directory) {
    kestrova_test::launch_options render;
    render.args = {KESTROVA_RENDER_PATH};
    render.args.insert(render.args.end(), args.begin(), args.end());
    render.directory = directory.string();
    return render;
}

kestrova_test::run_result run_render(const std::vector<std::string> &args,
                                     const std::filesystem::path &directory) {
    return kestrova_test::run(render_launch(args, directory), render_bound);
}

scratch_directory::scratch_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-render-test-XXXXXX");
    // mkdtemp replaces the X's in place, so the string must be writable and holds the real name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}

scratch_directory::~scratch_directory() {
    // With an error_code, a failed removal is ignored; an exception leaving a destructor would end
    // the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> scratch_directory::entries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::string read_file(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}
