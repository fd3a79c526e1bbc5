// From streamed rows to image rows: the mean of each pixel's samples, its colour, and the
// exponents beside it.
#include "tools/render_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/colour_ramp.h"
#include "engine/srgb.h"
#include "tools/image_writers.h"
#include "tools/npy_writer.h"
#include "tools/row_stream.h"
#include "tools/view_parameters.h"

namespace {

// Turns the rows of the K times larger image into the image's rows: each pixel the mean of its
// K x K samples, in linear light for colours, as numbers for slots and exponents.
class pixel_rows {
  public:
    pixel_rows(const render_options &o)
        : k_(o.supersample),
          width_(o.width),
          slots_(o.slots),
          channels_(o.slots || o.format == image_format::pgm ? 1 : 3),
          out_(static_cast<std::size_t>(width_) * channels_),
          sums_(k_ > 1 ? out_.size() : 0),
          lambda_(o.exponents.empty() ? 0 : width_) {
        for (int s = 0; s < 256; ++s) {
            const rgb_triple c = ramp_colour(o.view.palette, s);
            colour_[s] = c;
            for (int channel = 0; channel < 3; ++channel) {
                light_[s][channel] = linear_light(channel == 0   ? c.red
                                                  : channel == 1 ? c.green
                                                                 : c.blue);
            }
        }
    }

    // Adds a row of samples; true when it completes an image row, which row() and exponents()
    // then hold.
    bool add(const rendered_row &source) {
        if (k_ == 1) {
            for (int c = 0; c < width_; ++c) {
                store_direct(c, source.slots[c]);
            }
            if (source.exponents != nullptr) {
                std::copy(source.exponents, source.exponents + width_, lambda_.begin());
            }
            return true;
        }
        for (int c = 0; c < width_; ++c) {
            for (int i = 0; i < k_; ++i) {
                const int slot = source.slots[c * k_ + i];
                for (int channel = 0; channel < channels_; ++channel) {
                    sums_[c * channels_ + channel] += slots_ ? slot : light_[slot][channel];
                }
                if (source.exponents != nullptr) {
                    lambda_[c] += source.exponents[c * k_ + i];
                }
            }
        }
        if (++rows_added_ < k_) {
            return false;
        }
        const double samples = static_cast<double>(k_) * k_;
        for (std::size_t i = 0; i < out_.size(); ++i) {
            out_[i] = slots_ ? static_cast<unsigned char>(std::lround(sums_[i] / samples))
                             : srgb_value(sums_[i] / samples);
        }
        for (double &lambda : lambda_) {
            lambda /= samples;
        }
        return true;
    }

    const unsigned char *row() const { return out_.data(); }
    const double *exponents() const { return lambda_.data(); }

    // Starts the next image row.
    void clear() {
        rows_added_ = 0;
        std::fill(sums_.begin(), sums_.end(), 0.0);
        std::fill(lambda_.begin(), lambda_.end(), 0.0);
    }

  private:
    void store_direct(int c, int slot) {
        if (slots_) {
            out_[c] = static_cast<unsigned char>(slot);
        } else if (channels_ == 1) {
            out_[c] = colour_[slot].red;
        } else {
            out_[3 * c] = colour_[slot].red;
            out_[3 * c + 1] = colour_[slot].green;
            out_[3 * c + 2] = colour_[slot].blue;
        }
    }

    const int k_;
    const int width_;
    const bool slots_;
    const int channels_;
    rgb_triple colour_[256];
    double light_[256][3];
    std::vector<unsigned char> out_;
    std::vector<double> sums_;
    std::vector<double> lambda_;
    int rows_added_ = 0;
};

}  // namespace

std::unique_ptr<rgb_palette> image_palette(const render_options &o) {
    if (o.supersample != 1 || o.slots || o.format != image_format::png) {
        return nullptr;
    }
    auto palette = std::make_unique<rgb_palette>();
    for (int s = 0; s < 256; ++s) {
        const rgb_triple c = ramp_colour(o.view.palette, s);
        palette->push_back({c.red, c.green, c.blue});
    }
    return palette;
}

int band_start(int height, int band, int count) {
    return static_cast<int>(static_cast<std::int64_t>(height) * band / count);
}

render_failure render_image(const render_options &o, std::FILE *out, std::FILE *exponents,
                            const row_progress &progress) {
    const int first = band_start(o.height, o.band, o.band_count);
    const int end = band_start(o.height, o.band + 1, o.band_count);
    const int rows = end - first;
    const bool png = o.format == image_format::png;
    const std::unique_ptr<rgb_palette> palette = image_palette(o);
    image_row_writer writer(out, png, o.slots || !png ? pixel_layout::grey : pixel_layout::rgb,
                            o.width, rows,
                            png ? view_text(o, KESTROVA_VERSION) : std::vector<png_text_entry>{},
                            palette.get(), o.threads);
    npy_writer numbers(exponents, o.width, rows);
    if (!writer.error().empty()) {
        return {writer.error()};
    }
    if (!numbers.error().empty()) {
        return {numbers.error(), true};
    }
    pixel_rows pixels(o);
    const int k = o.supersample;
    const row_grid grid{o.view, o.width * k, o.height * k, o.threads};
    int done = 0;
    render_failure failure;
    // A failed write ends the render: the rows still to come are left to the workers to drop.
    struct write_failed {};
    try {
        stream_rows(grid, first * k, end * k, exponents != nullptr,
                    [&](const rendered_row &source) {
                        if (!pixels.add(source)) {
                            return;
                        }
                        if (!writer.write_row(pixels.row())) {
                            failure = {writer.error()};
                            throw write_failed{};
                        }
                        if (exponents != nullptr && !numbers.write_row(pixels.exponents())) {
                            failure = {numbers.error(), true};
                            throw write_failed{};
                        }
                        pixels.clear();
                        ++done;
                        if (progress) {
                            progress(done, rows);
                        }
                    });
    } catch (const write_failed &) {
        return failure;
    }
    if (!writer.finish()) {
        return {writer.error()};
    }
    return {};
}
