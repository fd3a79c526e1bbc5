// Stitching reads every band twice: once, through to its end, to check it and the set of bands
// before OUTPUT is opened; once to copy its rows.
#include "tools/stitch.h"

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

// Joins the band images of one view into a single image, copying row by row. Each band's text
// chunks go back through the command-line parser to become options, which must agree with the
// PNG's own header; order_bands then demands one common view and one band for each place. The
// first band's options, with the band reset, describe the whole image, and the bands are copied in
// order behind one another. Helpers report trouble as a string, empty for success, and
// stitch_bands pairs it with an exit status.
constexpr int bad_input = 2;
constexpr int write_failed = 1;

struct file_closer {
    // unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
    // fclose.
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using file_pointer = std::unique_ptr<std::FILE, file_closer>;

struct band_image {
    std::string path;
    // Its view's options, --band aside, in the order the image keeps them.
    std::vector<std::pair<std::string, std::string>> view;
    render_options options;
};

std::string name_of(const std::string &path) { return quoted(path, quoted_name_limit); }

// Reads `path` through `rows`; an error message or an empty string.
std::string read_band(const std::string &path, const png_row_reader &rows, stored_view &view) {
    const file_pointer in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        return "cannot read " + name_of(path) + ": " + std::strerror(errno);
    }
    // The file is closed on return, so bands are held by path and only one is open at a time,
    // however many there are.
    view = read_stored_view(in.get(), path, rows);
    return view.error;
}

// Whether a PNG's header is that of the band `band` describes.
bool header_matches(const render_options &band, int width, int height, int channels, int depth,
                    bool interlaced) {
    // A band ends where the next one starts, so its height is the difference of two neighbouring
    // starts, and bands of one image meet without gap or overlap.
    const int rows = band_start(band.height, band.band + 1, band.band_count) -
                     band_start(band.height, band.band, band.band_count);
    return width == band.width && height == rows && channels == (band.slots ? 1 : 3) &&
           depth == 8 && !interlaced;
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

// The band at `path`, checked whole; an error message or an empty string.
std::string load_band(const std::string &path, band_image &band) {
    band.path = path;
    // The header is read before the text after the image data, so its figures are kept until
    // the whole view is known.
    int width = 0;
    int height = 0;
    int channels = 0;
    int depth = 0;
    bool interlaced = false;
    const png_row_reader keep_header{[&](int w, int h, int c, int d, bool i) {
                                         width = w;
                                         height = h;
                                         channels = c;
                                         depth = d;
                                         interlaced = i;
                                         return true;
                                     },
                                     nullptr};
    stored_view stored;
    const std::string error = read_band(path, keep_header, stored);
    if (!error.empty()) {
        return error;
    }
    std::vector<std::string> args;
    for (const auto &[name, value] : stored.options) {
        args.push_back(name);
        // A flag is stored with an empty value and must give one argument, not two: ("--size",
        // "384x384") becomes "--size" "384x384", but ("--slots", "") just "--slots".
        if (!value.empty()) {
            args.push_back(value);
        }
    }
    args.push_back("-");
    // The loader always answers with an error, so parsing what a band stores can never open
    // another image.
    const parse_outcome parsed = parse_render_options(args, 1, [](const std::string &) {
        return stored_view{{}, "no image here"};
    });
    if (!parsed.error.empty()) {
        return name_of(path) + " holds a bad view parameter: " + parsed.error;
    }
    band.view = view_of(stored);
    band.options = parsed.options;
    if (!header_matches(band.options, width, height, channels, depth, interlaced)) {
        return name_of(path) + " does not have the size of the band its text chunks describe";
    }
    return {};
}

// The bands in order of their place, or an error message.
std::string order_bands(std::vector<band_image> &bands) {
    const band_image &first = bands.front();
    const int count = first.options.band_count;
    std::vector<band_image *> at(count, nullptr);
    for (band_image &band : bands) {
        // The views are compared without --band, which differs between good bands; a different
        // number of bands gets its own message below.
        if (band.view != first.view) {
            return name_of(band.path) + " is not a band of the view of " + name_of(first.path);
        }
        if (band.options.band_count != count) {
            return name_of(band.path) + " is a band of " + std::to_string(band.options.band_count) +
                   " bands, " + name_of(first.path) + " of " + std::to_string(count);
        }
        // A reference into the table, so that the assignment below fills the place. The index must
        // lie from 0 to count - 1, and the band's own count has just been found equal to count.
        band_image *&place = at[band.options.band];
        if (place != nullptr) {
            return name_of(place->path) + " and " + name_of(band.path) + " are both band " +
                   std::to_string(band.options.band) + " of " + std::to_string(count);
        }
        place = &band;
    }
    // Duplicates are refused above, so an empty place means a band that was not given: bands 0 and
    // 2 of 3 leave place 1 null, and the message names band 1 of 3.
    for (int i = 0; i < count; ++i) {
        if (at[i] == nullptr) {
            return "band " + std::to_string(i) + " of " + std::to_string(count) + " is missing";
        }
    }
    // The pointers in the table refer to elements of bands, so everything is moved out through
    // them before bands is replaced; after that neither they nor first may be used.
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
    // Being band 0 of 1 makes the text chunks written below describe the whole image instead of
    // its first band.
    render_options whole = bands.front().options;
    whole.band = 0;
    whole.band_count = 1;
    whole.format = o.format;
    const bool png = o.format == image_format::png;
    // Grey output keeps one byte of each colour triple, so colour bands of a palette above 1 are
    // refused, before OUTPUT is opened.
    if (!png && !whole.slots && whole.view.palette > 1) {
        return {bad_input,
                "--stitch: --format pgm writes grey images, and the bands hold palette " +
                    std::to_string(whole.view.palette) + "'s colours"};
    }

    output_file out(o.output);
    if (!out.is_open()) {
        return {write_failed, "OUTPUT: " + out.error()};
    }
    image_row_writer writer(
        out.stream(), png, whole.slots || !png ? pixel_layout::grey : pixel_layout::rgb,
        whole.width, whole.height,
        png ? view_text(whole, KESTROVA_VERSION) : std::vector<png_text_entry>{});
    const bool to_grey = !png && !whole.slots;
    std::vector<unsigned char> grey(to_grey ? whole.width : 0);
    for (const band_image &band : bands) {
        bool matches = true;
        png_row_reader copy;
        copy.header = [&](int width, int height, int channels, int depth, bool interlaced) {
            matches = header_matches(band.options, width, height, channels, depth, interlaced);
            return matches;
        };
        copy.row = [&](const unsigned char *row) {
            if (to_grey) {
                for (int c = 0; c < whole.width; ++c) {
                    // The red byte stands for the pixel, the same choice write_view_image makes
                    // for PGM.
                    grey[c] = row[3 * c];
                }
                row = grey.data();
            }
            return writer.write_row(row);
        };
        stored_view again;
        const std::string read_error = read_band(band.path, copy, again);
        // The writer is asked first: a failed write also cuts the reading short, and must be
        // reported as status 1, not blamed on the band.
        if (!writer.error().empty()) {
            return {write_failed, "cannot write '" + o.output + "': " + writer.error()};
        }
        // The file was opened anew by its path, so its header and view are held against those of
        // the first reading. A header that differs stops the copy through matches, even if the
        // reader reports no error of its own.
        if (!read_error.empty() || !matches || view_of(again) != band.view) {
            return {bad_input, "--stitch: " + (read_error.empty() ? name_of(band.path) +
                                                                        " changed while it was read"
                                                                  : read_error)};
        }
    }
    if (!writer.finish()) {
        return {write_failed, "cannot write '" + o.output + "': " + writer.error()};
    }
    // The output is committed only after the writer has finished; each earlier return leaves it
    // uncommitted.
    if (!out.commit()) {
        return {write_failed, out.error()};
    }
    return {};
}
