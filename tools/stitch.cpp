// Stitching reads the start of every band, up to its image data, to check it and the set of
// bands before OUTPUT is opened; then every band whole, checked to its end, to copy its rows. A
// band that is a file is opened again for the copy; one that is not (a pipe, as a shell's
// <(...) gives) stays open, and its copy reads again from memory the bytes its check took.
#include "tools/stitch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/image_writers.h"
#include "tools/output_file.h"
#include "tools/quoting.h"
#include "tools/render_image.h"
#include "tools/view_parameters.h"

namespace {

constexpr int bad_input = 2;
constexpr int write_failed = 1;

struct file_closer {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using file_pointer = std::unique_ptr<std::FILE, file_closer>;

struct band_image {
    std::string path;
    // Its view's options, --band aside, in the order the image keeps them.
    std::vector<std::pair<std::string, std::string>> view;
    render_options options;
    // A band that is not a file: the stream, left after its image data has started, and the
    // bytes read from it so far.
    file_pointer kept;
    std::string taken;
};

std::string name_of(const std::string &path) { return quoted(path, quoted_name_limit); }

std::string cannot_read(const std::string &path) {
    return "cannot read " + name_of(path) + ": " + std::strerror(errno);
}

// Whether a PNG's header is that of the band `band` describes.
bool header_matches(const render_options &band, const png_header &header) {
    const int rows = band_start(band.height, band.band + 1, band.band_count) -
                     band_start(band.height, band.band, band.band_count);
    return header.width == band.width && header.height == rows &&
           header.channels == (band.slots ? 1 : 3) && header.bit_depth == 8 && !header.interlaced;
}

// The options of a band's view without its --band.
std::vector<std::pair<std::string, std::string>> view_of(const stored_view &stored) {
    std::vector<std::pair<std::string, std::string>> view;
    for (const auto &option : stored.options) {
        if (option.first != "--band") {
            view.push_back(option);
        }
    }
    return view;
}

// The band at `path`, checked up to its image data; an error message or an empty string.
std::string load_band(const std::string &path, band_image &band) {
    band.path = path;
    file_pointer in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        return cannot_read(path);
    }
    struct stat status {};
    const bool file = fstat(fileno(in.get()), &status) == 0 && S_ISREG(status.st_mode);
    const png_text_outcome head = read_png_text(in.get(), path, file ? nullptr : &band.taken);
    const stored_view stored = view_in_image(head, path);
    if (!stored.error.empty()) {
        return stored.error;
    }
    std::vector<std::string> args;
    for (const auto &[name, value] : stored.options) {
        args.push_back(name);
        if (!value.empty()) {
            args.push_back(value);
        }
    }
    args.push_back("-");
    const parse_outcome parsed = parse_render_options(args, 1, [](const std::string &) {
        return stored_view{{}, "no image here"};
    });
    if (!parsed.error.empty()) {
        return name_of(path) + " holds a bad view parameter: " + parsed.error;
    }
    band.view = view_of(stored);
    band.options = parsed.options;
    if (!header_matches(band.options, head.header)) {
        return name_of(path) + " does not have the size of the band its text chunks describe";
    }
    if (!file) {
        band.kept = std::move(in);
    }
    return {};
}

// What sets the view of `band` apart from that of `other`, such as "its --threads is '3', not
// '2'". Both views list the same options in the same order, the option table's, and the pixels
// flag last.
std::string differences(const band_image &band, const band_image &other) {
    std::string said;
    for (std::size_t i = 0; i < std::min(band.view.size(), other.view.size()); ++i) {
        const auto &[name, value] = band.view[i];
        const auto &[other_name, other_value] = other.view[i];
        if (name == other_name && value == other_value) {
            continue;
        }
        said += said.empty() ? "" : ", and ";
        said += name == other_name
                    ? "its " + name + " is " + quoted(value) + ", not " + quoted(other_value)
                    : "it has " + name + ", not " + other_name;
    }
    return said;
}

// The bands in order of their place, or an error message.
std::string order_bands(std::vector<band_image> &bands) {
    const band_image &first = bands.front();
    const int count = first.options.band_count;
    std::vector<band_image *> at(count, nullptr);
    for (band_image &band : bands) {
        if (band.view != first.view) {
            return name_of(band.path) + " is not a band of the view of " + name_of(first.path) +
                   ": " + differences(band, first);
        }
        if (band.options.band_count != count) {
            return name_of(band.path) + " is a band of " + std::to_string(band.options.band_count) +
                   " bands, " + name_of(first.path) + " of " + std::to_string(count);
        }
        band_image *&place = at[band.options.band];
        if (place != nullptr) {
            return name_of(place->path) + " and " + name_of(band.path) + " are both band " +
                   std::to_string(band.options.band) + " of " + std::to_string(count);
        }
        place = &band;
    }
    for (int i = 0; i < count; ++i) {
        if (at[i] == nullptr) {
            return "band " + std::to_string(i) + " of " + std::to_string(count) + " is missing";
        }
    }
    std::vector<band_image> ordered;
    for (band_image *band : at) {
        ordered.push_back(std::move(*band));
    }
    bands = std::move(ordered);
    return {};
}

}  // namespace

stitch_outcome stitch_bands(const render_options &o) {
    std::vector<band_image> bands(o.bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const std::string error = load_band(o.bands[i], bands[i]);
        if (!error.empty()) {
            return {bad_input, "--stitch: " + error};
        }
    }
    const std::string error = order_bands(bands);
    if (!error.empty()) {
        return {bad_input, "--stitch: " + error};
    }
    render_options whole = bands.front().options;
    whole.band = 0;
    whole.band_count = 1;
    whole.format = o.format;
    const bool png = o.format == image_format::png;
    if (!png && !whole.slots && whole.view.palette > 1) {
        return {bad_input,
                "--stitch: --format pgm writes grey images, and the bands hold palette " +
                    std::to_string(whole.view.palette) + "'s colours"};
    }

    output_file out(o.output);
    if (!out.is_open()) {
        return {write_failed, "OUTPUT: " + out.error()};
    }
    const std::unique_ptr<rgb_palette> palette = image_palette(whole);
    image_row_writer writer(
        out.stream(), png, whole.slots || !png ? pixel_layout::grey : pixel_layout::rgb,
        whole.width, whole.height,
        png ? view_text(whole, KESTROVA_VERSION) : std::vector<png_text_entry>{}, palette.get());
    const bool to_grey = !png && !whole.slots;
    std::vector<unsigned char> grey(to_grey ? whole.width : 0);
    for (band_image &band : bands) {
        file_pointer reopened;
        if (!band.kept) {
            reopened.reset(std::fopen(band.path.c_str(), "rb"));
            if (!reopened) {
                return {bad_input, "--stitch: " + cannot_read(band.path)};
            }
        }
        bool matches = true;
        png_row_reader copy;
        copy.header = [&](const png_header &header) {
            matches = header_matches(band.options, header);
            return matches;
        };
        copy.row = [&](const unsigned char *row) {
            if (to_grey) {
                for (int c = 0; c < whole.width; ++c) {
                    grey[c] = row[3 * c];
                }
                row = grey.data();
            }
            return writer.write_row(row);
        };
        const png_text_outcome image = read_png_image(band.kept ? band.kept.get() : reopened.get(),
                                                      band.path, copy, band.taken);
        band.kept.reset();
        band.taken = std::string();
        if (!writer.error().empty()) {
            return {write_failed, "cannot write '" + o.output + "': " + writer.error()};
        }
        const stored_view again = view_in_image(image, band.path);
        if (!again.error.empty() || !matches || view_of(again) != band.view) {
            return {bad_input,
                    "--stitch: " + (again.error.empty()
                                        ? name_of(band.path) + " changed while it was read"
                                        : again.error)};
        }
    }
    if (!writer.finish()) {
        return {write_failed, "cannot write '" + o.output + "': " + writer.error()};
    }
    if (!out.commit()) {
        return {write_failed, out.error()};
    }
    return {};
}
