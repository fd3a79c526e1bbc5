// kestrova-render: renders a view of the Lyapunov fractal to a PNG or PGM file from the command
// line; a PNG keeps the view's parameters, so --from renders it again.
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/kernel_target.h"
#include "tools/film.h"
#include "tools/npy_reader.h"
#include "tools/output_file.h"
#include "tools/quoting.h"
#include "tools/render.h"
#include "tools/render_image.h"
#include "tools/render_options.h"
#include "tools/scan_command.h"
#include "tools/space_render.h"
#include "tools/stitch.h"
#include "tools/view_parameters.h"
#include "tools/volume.h"
#include "tools/volume_stitch.h"

namespace {

constexpr int bad_arguments = 2;
constexpr int write_failed = 1;

// Shows the rows done, their rate and the time left on a terminal, once the render has taken
// about a second, at most ten times a second. A film's frames share the line and its clock, so
// that a film of short frames shows it too, and the time left is the film's.
class progress_line {
  public:
    // For `frames` renders of as many rows each: 1 for an image, or a film's frames.
    explicit progress_line(int frames, std::string unit = "rows")
        : frames_(frames),
          unit_(std::move(unit)),
          start_(std::chrono::steady_clock::now()),
          next_(start_) {}

    // The next render begins, `what` on the line before its rows.
    void begin(std::string what) {
        what_ = std::move(what);
        frames_done_ += begun_ ? 1 : 0;
        begun_ = true;
    }

    void operator()(int done, int rows) {
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::seconds(1) || now < next_) {
            return;
        }
        next_ = now + std::chrono::milliseconds(100);
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double all_done = static_cast<double>(frames_done_) * rows + done;
        const double rate = all_done / seconds;
        const double all_rows = static_cast<double>(frames_) * rows;
        const long left = rate > 0 ? static_cast<long>((all_rows - all_done) / rate + 0.5) : 0;
        const int width = std::fprintf(
            stderr, "\rkestrova-render: %s%d of %d %s, %.1f %s/s, %ld:%02ld left ", what_.c_str(),
            done, rows, unit_.c_str(), rate, unit_.c_str(), left / 60, left % 60);
        std::fflush(stderr);
        shown_ = std::max(shown_, width - 1);
    }

    // Takes the line off the terminal, before a message or at the end; the next row brings it
    // back.
    void clear() {
        if (shown_ > 0) {
            std::fprintf(stderr, "\r%*s\r", shown_, "");
            std::fflush(stderr);
            shown_ = 0;
            next_ = start_;
        }
    }

    ~progress_line() { clear(); }

  private:
    const int frames_;
    const std::string unit_;
    int frames_done_ = 0;
    bool begun_ = false;
    std::string what_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point next_;
    // The characters on the line, or 0.
    int shown_ = 0;
};

// The line for `frames` renders, if it is to be shown: on a terminal, without --quiet.
std::optional<progress_line> progress_for(const render_options &o, int frames,
                                          std::string unit = "rows") {
    std::optional<progress_line> line;
    if (!o.quiet && isatty(STDERR_FILENO)) {
        line.emplace(frames, std::move(unit));
    }
    return line;
}

// Takes the line off the terminal when a render ends, before any message about it.
struct end_of_render {
    progress_line &line;
    ~end_of_render() { line.clear(); }
};

// KESTROVA_KERNEL, when set, names the vector instructions the passes use instead of the best the
// processor has, so that the sets can be timed against each other; every set gives the same
// bytes. Empty when it is unset or names a set this build and processor have.
std::string choose_kernel_target() {
    const char *name = std::getenv("KESTROVA_KERNEL");
    if (name == nullptr || *name == '\0') {
        return "";
    }
    for (const kernel_target target :
         {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
        if (std::strcmp(name, kernel_target_name(target)) != 0) {
            continue;
        }
        if (!kernel_target_supported(target)) {
            return std::string("KESTROVA_KERNEL: ") + name +
                   " is not available on this processor or in this build";
        }
        set_kernel_target(target);
        return "";
    }
    return "KESTROVA_KERNEL: expected portable, avx2 or avx512, got " + quoted(name);
}

// Renders the view and writes it to the output, and its exponents beside it; both are opened
// first, so that an output that cannot be written is refused before the render.
int render_to_output(const render_options &o, progress_line *progress) {
    // The exponent field is checked whole before anything is written.
    std::optional<npy_reader> field;
    if (!o.colour_from.empty()) {
        field.emplace(o.colour_from, o.width, o.height);
        if (!field->error().empty()) {
            std::fprintf(stderr, "kestrova-render: --colour-from: %s\n", field->error().c_str());
            return bad_arguments;
        }
    }
    npy_reader *colour_from = field ? &*field : nullptr;
    std::optional<volume_reader> volume;
    if (!o.volume_from.empty()) {
        volume.emplace(o.volume_from, o);
        if (!volume->error().empty()) {
            std::fprintf(stderr, "kestrova-render: --volume-from: %s\n", volume->error().c_str());
            return bad_arguments;
        }
    }
    output_file out(o.output);
    if (!out.is_open()) {
        std::fprintf(stderr, "kestrova-render: OUTPUT: %s\n", out.error().c_str());
        return write_failed;
    }
    std::unique_ptr<output_file> numbers;
    if (!o.exponents.empty()) {
        numbers = std::make_unique<output_file>(o.exponents);
        if (!numbers->is_open()) {
            std::fprintf(stderr, "kestrova-render: --exponents: %s\n", numbers->error().c_str());
            return write_failed;
        }
    }
    render_failure failure;
    try {
        if (o.space != space_output::none) {
            row_progress shown;
            std::optional<end_of_render> ended;
            if (progress != nullptr) {
                shown = [progress](int done, int rows) { (*progress)(done, rows); };
                ended.emplace(*progress);
            }
            failure = o.space == space_output::picture
                          ? render_space_picture(o, out.stream(), shown)
                          : write_space_mesh(o, out.stream(), shown, volume ? &*volume : nullptr);
        } else if (progress != nullptr) {
            const end_of_render ended{*progress};
            failure = render_image(
                o, out.stream(), numbers ? numbers->stream() : nullptr,
                [progress](int done, int rows) { (*progress)(done, rows); }, colour_from);
        } else {
            failure = render_image(o, out.stream(), numbers ? numbers->stream() : nullptr, {},
                                   colour_from);
        }
    } catch (const std::system_error &e) {
        std::fprintf(stderr, "kestrova-render: cannot start the worker threads: %s\n",
                     e.code().message().c_str());
        return write_failed;
    }
    if (failure.in_field) {
        std::fprintf(stderr, "kestrova-render: %s: %s\n",
                     volume ? "--volume-from" : "--colour-from", failure.message.c_str());
        return write_failed;
    }
    if (!failure.message.empty()) {
        const std::string &name = failure.in_exponents ? o.exponents : o.output;
        std::fprintf(stderr, "kestrova-render: cannot write %s: %s\n",
                     name == "-" ? "standard output" : ("'" + name + "'").c_str(),
                     failure.message.c_str());
        return write_failed;
    }
    if ((numbers && !numbers->commit()) || !out.commit()) {
        std::fprintf(
            stderr, "kestrova-render: %s\n",
            (numbers && !numbers->error().empty() ? numbers->error() : out.error()).c_str());
        return write_failed;
    }
    return 0;
}

// Renders the volume, or its band, to OUTPUT, which is opened first and must have room for it.
int volume_to_output(const render_options &o) {
    output_file out(o.output);
    if (!out.is_open()) {
        std::fprintf(stderr, "kestrova-render: OUTPUT: %s\n", out.error().c_str());
        return write_failed;
    }
    // A file is refused at once if its disk cannot hold it, rather than after hours of
    // rendering; a pipe or a device takes what it takes.
    struct stat status {};
    struct statvfs disk {};
    const unsigned long long bytes = volume_file_bytes(o);
    if (fstat(fileno(out.stream()), &status) == 0 && S_ISREG(status.st_mode) &&
        fstatvfs(fileno(out.stream()), &disk) == 0 &&
        bytes / disk.f_frsize >= static_cast<unsigned long long>(disk.f_bavail)) {
        std::fprintf(stderr,
                     "kestrova-render: OUTPUT: the volume takes %llu bytes, more than the %llu "
                     "free on the disk of '%s'\n",
                     bytes, static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize,
                     o.output.c_str());
        return write_failed;
    }
    std::optional<progress_line> line = progress_for(o, 1, "slices");
    render_failure failure;
    try {
        if (line) {
            line->begin("");
            const end_of_render ended{*line};
            failure = render_volume(o, out.stream(),
                                    [&](int done, int slices) { (*line)(done, slices); });
        } else {
            failure = render_volume(o, out.stream(), {});
        }
    } catch (const std::system_error &e) {
        std::fprintf(stderr, "kestrova-render: cannot start the worker threads: %s\n",
                     e.code().message().c_str());
        return write_failed;
    }
    if (!failure.message.empty()) {
        std::fprintf(stderr, "kestrova-render: cannot write %s: %s\n",
                     o.output == "-" ? "standard output" : ("'" + o.output + "'").c_str(),
                     failure.message.c_str());
        return write_failed;
    }
    if (!out.commit()) {
        std::fprintf(stderr, "kestrova-render: %s\n", out.error().c_str());
        return write_failed;
    }
    return 0;
}

// Every frame of a film, or the one --frame asks for.
int render_film(const render_options &o) {
    const int first = o.frame >= 0 ? o.frame : 0;
    const int end = o.frame >= 0 ? o.frame + 1 : o.frames;
    if (const std::string refused = film_error(o, first, end); !refused.empty()) {
        std::fprintf(stderr, "kestrova-render: %s\n", refused.c_str());
        return bad_arguments;
    }
    std::optional<progress_line> line = progress_for(o, end - first);
    for (int i = first; i < end; ++i) {
        if (line) {
            line->begin("frame " + std::to_string(i) + " of " + std::to_string(o.frames) + ": ");
        }
        const int status = render_to_output(frame_options(o, i), line ? &*line : nullptr);
        if (status != 0) {
            return status;
        }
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
    if (const std::string refused = choose_kernel_target(); !refused.empty()) {
        std::fprintf(stderr, "kestrova-render: %s\n", refused.c_str());
        return bad_arguments;
    }
    remove_temporary_on_signals();
    // A reader that stops early, as head and numpy.load do, then makes each write fail with EPIPE:
    // a write error like any other, which removes the temporary files and says so in one line.
    signal(SIGPIPE, SIG_IGN);
    if (o.scan.scan || o.scan.merge) {
        return run_scan_command(o);
    }
    if (o.stitch) {
        const stitch_outcome outcome = stitches_volume(o) ? stitch_volume(o) : stitch_bands(o);
        if (outcome.status != 0) {
            std::fprintf(stderr, "kestrova-render: %s\n", outcome.message.c_str());
        }
        return outcome.status;
    }
    if (o.slices > 0 && o.space == space_output::none) {
        return volume_to_output(o);
    }
    if (o.frames > 0) {
        return render_film(o);
    }
    std::optional<progress_line> line = progress_for(o, 1);
    if (line) {
        line->begin("");
    }
    return render_to_output(o, line ? &*line : nullptr);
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
