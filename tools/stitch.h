// --stitch: the whole image made of the band images of one view.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/render_options.h"

struct stitch_outcome {
    // 0, 1 if OUTPUT could not be written, or 2 if the bands are bad or do not make one image.
    int status = 0;
    // One line saying what went wrong, or empty.
    std::string message;
};

// Reads the band images of options.bands, in any order, checks that they are every band of one
// view, each once, and writes the whole image to options.output in options.format, row by row:
// the same bytes as the view rendered in one run.
stitch_outcome stitch_bands(const render_options &options);

// What sets one stored view apart from another, such as "its --threads is '3', not '2'": both
// list the same options in the same order, the option table's.
std::string view_differences(const std::vector<std::pair<std::string, std::string>> &view,
                             const std::vector<std::pair<std::string, std::string>> &other);

// A band's name as the messages quote it.
std::string band_name(const std::string &path);

// The options of the band at `path` from the view it stores, read as --from reads an image's;
// an error message naming the band, or an empty string.
std::string stored_band_options(const stored_view &stored, const std::string &path,
                                render_options &options);

// Why the band at `path` cannot be read, from errno, in one line.
std::string cannot_read(const std::string &path);

// Puts the bands in the order of their places, each checked to be a band of the first one's
// `whole` ("view", "volume"), of as many bands, and every place taken once; or says what is
// wrong, in one line. A band has its path, its view's options and its options, --band among them.
template <typename Band>
std::string order_bands(std::vector<Band> &bands, const std::string &whole) {
    const Band &first = bands.front();
    const int count = first.options.band_count;
    std::vector<Band *> at(count, nullptr);
    for (Band &band : bands) {
        if (band.view != first.view) {
            return band_name(band.path) + " is not a band of the " + whole + " of " +
                   band_name(first.path) + ": " + view_differences(band.view, first.view);
        }
        if (band.options.band_count != count) {
            return band_name(band.path) + " is a band of " +
                   std::to_string(band.options.band_count) + " bands, " + band_name(first.path) +
                   " of " + std::to_string(count);
        }
        Band *&place = at[band.options.band];
        if (place != nullptr) {
            return band_name(place->path) + " and " + band_name(band.path) + " are both band " +
                   std::to_string(band.options.band) + " of " + std::to_string(count);
        }
        place = &band;
    }
    for (int i = 0; i < count; ++i) {
        if (at[i] == nullptr) {
            return "band " + std::to_string(i) + " of " + std::to_string(count) + " is missing";
        }
    }
    std::vector<Band> ordered;
    for (Band *band : at) {
        ordered.push_back(std::move(*band));
    }
    bands = std::move(ordered);
    return {};
}
