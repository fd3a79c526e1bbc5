// A volume's band is an .npy array of its slices whose header notes, after its dictionary, the
// band's place and its view. Stitching reads every band's header to check them before OUTPUT is
// opened, then copies each band's values behind the whole array's header. A band that is a file
// is opened again for the copy; one that is not (a pipe) stays open from its check.
#include "tools/volume_stitch.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/file_pointer.h"
#include "tools/npy_writer.h"
#include "tools/output_file.h"
#include "tools/render_image.h"
#include "tools/view_parameters.h"

namespace {

constexpr int bad_input = 2;
constexpr int write_failed = 1;
// No note of a view comes near this: a sequence of 65536 letters and its text are some 130 KiB.
constexpr std::uint32_t max_header = 1u << 20;
const std::string note_start = " # kestrova-render volume band";

using option_list = std::vector<std::pair<std::string, std::string>>;

struct volume_band {
    std::string path;
    // The header's bytes, and the view its note holds without --band and --threads, which a
    // volume's values do not depend on.
    std::string header;
    option_list view;
    render_options options;
    int first_slice = 0;
    unsigned long long data_bytes = 0;
    // A band that is not a file, left where its values start.
    file_pointer kept;
};

// The text of a note's entry, its escapes undone.
std::string unescaped(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == 't' ? '\t' : text[i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

// The header of the .npy array on `in`, read from its start; empty if it is none.
std::string read_header(std::FILE *in) {
    char start[12];
    if (std::fread(start, 1, 8, in) != 8 || std::memcmp(start, "\x93NUMPY", 6) != 0 ||
        (start[6] != 1 && start[6] != 2) || start[7] != 0) {
        return {};
    }
    const std::size_t count_bytes = start[6] == 1 ? 2 : 4;
    if (std::fread(start + 8, 1, count_bytes, in) != count_bytes) {
        return {};
    }
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < count_bytes; ++i) {
        length |= static_cast<std::uint32_t>(static_cast<unsigned char>(start[8 + i])) << (8 * i);
    }
    if (length > max_header) {
        return {};
    }
    std::string header(start, 8 + count_bytes);
    header.resize(header.size() + length);
    if (std::fread(header.data() + 8 + count_bytes, 1, length, in) != length) {
        return {};
    }
    return header;
}

// The band at `path`, checked up to its values; an error message or an empty string.
std::string load_band(const std::string &path, volume_band &band) {
    band.path = path;
    file_pointer in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        return cannot_read(path);
    }
    const std::string not_band =
        band_name(path) + " is not a band of a volume kestrova-render wrote";
    band.header = read_header(in.get());
    const std::size_t at = band.header.find(note_start);
    const std::size_t line_end = band.header.rfind('\n');
    if (at == std::string::npos || line_end == std::string::npos) {
        return not_band;
    }
    std::string note = band.header.substr(at + 3, line_end - at - 3);
    note.erase(note.find_last_not_of(' ') + 1);
    std::vector<png_text_entry> text;
    std::size_t from = note_start.size() - 3;
    while (from < note.size()) {
        const std::size_t tab = note.find('\t', from);
        const std::size_t next = note.find('\t', tab + 1);
        if (tab != from) {
            return not_band;
        }
        const std::string entry =
            note.substr(tab + 1, next == std::string::npos ? next : next - tab - 1);
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            return not_band;
        }
        text.emplace_back(unescaped(entry.substr(0, equals)), unescaped(entry.substr(equals + 1)));
        from = next == std::string::npos ? note.size() : next;
    }
    png_text_outcome outcome;
    outcome.text = text;
    const stored_view stored = view_in_image(outcome, path);
    if (!stored.error.empty()) {
        return stored.error;
    }
    for (const auto &[name, value] : stored.options) {
        if (name != "--band" && name != "--threads") {
            band.view.emplace_back(name, value);
        }
    }
    if (std::string error = stored_band_options(stored, path, band.options); !error.empty()) {
        return error;
    }
    const render_options &o = band.options;
    if (o.slices == 0 || o.band_count < 2) {
        return not_band;
    }
    band.first_slice = band_start(o.slices, o.band, o.band_count);
    const int slices = band_start(o.slices, o.band + 1, o.band_count) - band.first_slice;
    // The header the band's writer made for its note, which holds the shape and the type.
    const std::string written = npy_header({slices, o.height, o.width}, o.volume_type, note);
    if (written != band.header) {
        return band_name(path) + " does not have the shape and type of the band its note describes";
    }
    band.data_bytes = static_cast<unsigned long long>(slices) * o.height * o.width *
                      (o.volume_type == npy_type::float32 ? 4 : 8);
    struct stat status {};
    if (fstat(fileno(in.get()), &status) == 0 && S_ISREG(status.st_mode)) {
        if (static_cast<unsigned long long>(status.st_size) !=
            band.header.size() + band.data_bytes) {
            return band_name(path) + " holds " + std::to_string(status.st_size) +
                   " bytes, not the " + std::to_string(band.header.size() + band.data_bytes) +
                   " of its band";
        }
    } else {
        band.kept = std::move(in);
    }
    return {};
}

}  // namespace

stitch_outcome stitch_volume(const render_options &o) {
    std::vector<volume_band> bands(o.bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const std::string error = load_band(o.bands[i], bands[i]);
        if (!error.empty()) {
            return {bad_input, "--stitch: " + error};
        }
    }
    if (const std::string error = order_bands(bands, "volume"); !error.empty()) {
        return {bad_input, "--stitch: " + error};
    }
    const render_options &whole = bands.front().options;
    output_file out(o.output);
    if (!out.is_open()) {
        return {write_failed, "OUTPUT: " + out.error()};
    }
    const std::string cannot_write =
        "cannot write " +
        (o.output == "-" ? std::string("standard output") : "'" + o.output + "'") + ": ";
    const std::string header =
        npy_header({whole.slices, whole.height, whole.width}, whole.volume_type);
    if (std::fwrite(header.data(), 1, header.size(), out.stream()) != header.size()) {
        return {write_failed, cannot_write + std::strerror(errno)};
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    for (volume_band &band : bands) {
        file_pointer reopened;
        if (!band.kept) {
            reopened.reset(std::fopen(band.path.c_str(), "rb"));
            if (!reopened) {
                return {bad_input, "--stitch: " + cannot_read(band.path)};
            }
        }
        std::FILE *in = band.kept ? band.kept.get() : reopened.get();
        const stitch_outcome changed = {
            bad_input, "--stitch: " + band_name(band.path) + " changed while it was read"};
        if (reopened && read_header(in) != band.header) {
            return changed;
        }
        for (unsigned long long left = band.data_bytes; left > 0;) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<unsigned long long>(left, buffer.size()));
            if (std::fread(buffer.data(), 1, want, in) != want) {
                return std::ferror(in)
                           ? stitch_outcome{bad_input, "--stitch: " + cannot_read(band.path)}
                           : stitch_outcome{bad_input, "--stitch: " + band_name(band.path) +
                                                           " ends before its values"};
            }
            if (std::fwrite(buffer.data(), 1, want, out.stream()) != want) {
                return {write_failed, cannot_write + std::strerror(errno)};
            }
            left -= want;
        }
        if (std::fgetc(in) != EOF) {
            return {bad_input, "--stitch: " + band_name(band.path) + " goes on after its values"};
        }
        band.kept.reset();
    }
    if (!out.commit()) {
        return {write_failed, out.error()};
    }
    return {};
}
