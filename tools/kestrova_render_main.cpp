// kestrova-render: renders a view of the Lyapunov fractal to a PNG or PGM file from the command
// line; a PNG keeps the view's parameters, so --from renders it again.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "tools/output_file.h"
#include "tools/render.h"
#include "tools/render_options.h"
#include "tools/view_image.h"

namespace {

constexpr int bad_arguments = 2;
constexpr int write_failed = 1;

// Shows the share of rows done on a terminal, once the render has taken about a second.
class progress_line {
  public:
    progress_line() : start_(std::chrono::steady_clock::now()) {}

    void operator()(double done) {
        if (std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) {
            return;
        }
        std::fprintf(stderr, "\rkestrova-render: %3d%% of the rows",
                     static_cast<int>(done * 100.0));
        std::fflush(stderr);
        shown_ = true;
    }

    ~progress_line() {
        if (shown_) {
            std::fprintf(stderr, "\r%*s\r", 40, "");
        }
    }

  private:
    std::chrono::steady_clock::time_point start_;
    bool shown_ = false;
};

// Renders the view and writes it to the output, which is opened first so that an output that
// cannot be written is refused before the render.
int render_to_output(const render_options &o) {
    output_file out(o.output);
    if (!out.is_open()) {
        std::fprintf(stderr, "kestrova-render: OUTPUT: %s\n", out.error().c_str());
        return write_failed;
    }
    std::vector<unsigned char> slots;
    try {
        if (isatty(STDERR_FILENO)) {
            progress_line line;
            slots = render_slots(o, [&line](double done) { line(done); });
        } else {
            slots = render_slots(o);
        }
    } catch (const std::system_error &e) {
        std::fprintf(stderr, "kestrova-render: cannot start the worker threads: %s\n",
                     e.code().message().c_str());
        return write_failed;
    }
    const std::string error = write_view_image(o, slots, out.stream());
    if (!error.empty()) {
        std::fprintf(stderr, "kestrova-render: cannot write '%s': %s\n", o.output.c_str(),
                     error.c_str());
        return write_failed;
    }
    if (!out.commit()) {
        std::fprintf(stderr, "kestrova-render: %s\n", out.error().c_str());
        return write_failed;
    }
    return 0;
}

int run(const std::vector<std::string> &args) {
    const parse_outcome parsed = parse_render_options(args, available_processors());
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "kestrova-render: %s (see --help)\n", parsed.error.c_str());
        return bad_arguments;
    }
    const render_options &o = parsed.options;
    if (o.help) {
        std::fputs(render_usage().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("kestrova-render %s\n", KESTROVA_VERSION);
        return 0;
    }
    remove_temporary_on_signals();
    return render_to_output(o);
}

}  // namespace

int main(int argc, char **argv) {
    // The output, with its temporary file, is closed and removed before this reports.
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc &) {
        std::fputs("kestrova-render: out of memory\n", stderr);
        return write_failed;
    }
}
