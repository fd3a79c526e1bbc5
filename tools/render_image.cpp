// From streamed rows to image rows: the mean of each pixel's samples, its colour, and the
// exponents beside it.
#include "tools/render_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/colour_painter.h"
#include "engine/colour_ramp.h"
#include "engine/srgb.h"
#include "tools/image_writers.h"
#include "tools/npy_writer.h"
#include "tools/row_stream.h"
#include "tools/view_parameters.h"

namespace {

// A row of the K times larger image as it reaches the image: its slots, or the colours a
// colouring painted (3 bytes a sample), and its exponents where they are asked for.
struct sample_row {
    const unsigned char *slots;
    const unsigned char *colours;
    const double *exponents;
};

// The rows of the K times larger image, rendered or read from an exponent field, and painted by
// a colouring where the view has one: the rendered rows by the workers that render them, the
// rows of a field here. A painter that reads its neighbours paints a row once the row below it
// has come; a band's rows come with the row before and after it, where they exist, which only
// the painter sees.
class sample_source {
  public:
    sample_source(const render_options &o, npy_reader *field)
        : o_(o),
          width_(o.width * o.supersample),
          height_(o.height * o.supersample),
          first_(band_start(o.height, o.band, o.band_count) * o.supersample),
          end_(band_start(o.height, o.band + 1, o.band_count) * o.supersample),
          field_(field) {
        if (o.view.colours.is_default()) {
            return;
        }
        if (o.view.colours.mapping == colour_mapping::equalise) {
            distribution_ = sample_distribution(o.view);
        }
        painter_.emplace(o.view, distribution_);
        if (field_ == nullptr) {
            return;
        }
        halo_ = painter_->reads_neighbours() ? 1 : 0;
        for (std::vector<double> &row : around_) {
            row.resize(static_cast<std::size_t>(width_));
        }
        colours_.resize(static_cast<std::size_t>(width_) * 3);
    }

    // Calls `take` with each row of the band in order, on the calling thread, until a stop.
    template <typename Take>
    void for_each_row(bool exponents, std::stop_token stop, Take &&take) {
        if (field_ != nullptr) {
            const int first = std::max(0, first_ - halo_);
            const int end = std::min(height_, end_ + halo_);
            std::vector<double> row(static_cast<std::size_t>(width_));
            for (int r = first; r < end && !stop.stop_requested(); ++r) {
                if (!field_->read_row(r, row.data())) {
                    throw read_failed{field_->error()};
                }
                arrived(r, row.data(), take);
            }
            return;
        }
        const row_grid grid{o_.view, width_, height_, o_.threads};
        stream_rows(
            grid, first_, end_, exponents,
            [&](const rendered_row &source) {
                take(sample_row{source.slots, source.colours, source.exponents});
            },
            row_window_budget, painter_ ? &*painter_ : nullptr, stop);
    }

    // What for_each_row throws when the exponent field cannot be read.
    struct read_failed {
        std::string message;
    };

  private:
    // A row of the field (which only a gradient colours): held, and painted as soon as what it
    // reads is there.
    template <typename Take>
    void arrived(int row, const double *exponents, Take &take) {
        std::copy(exponents, exponents + width_, held(row));
        if (halo_ == 0) {
            paint(row, nullptr, nullptr, take);
            return;
        }
        if (row - 1 >= first_ && row - 1 < end_) {
            paint(row - 1, row - 2 >= 0 ? held(row - 2) : nullptr, held(row), take);
        }
        if (row == height_ - 1 && row >= first_ && row < end_) {
            paint(row, row - 1 >= 0 ? held(row - 1) : nullptr, nullptr, take);
        }
    }

    template <typename Take>
    void paint(int row, const double *above, const double *below, Take &take) {
        painter_->paint_row(above, held(row), below, width_, colours_.data());
        take(sample_row{nullptr, colours_.data(), held(row)});
    }

    // The exponents of a row of the three about the one being painted.
    double *held(int row) { return around_[row % 3].data(); }

    const render_options &o_;
    const int width_;
    const int height_;
    const int first_;
    const int end_;
    npy_reader *field_;
    exponent_distribution distribution_;
    std::optional<colour_painter> painter_;
    int halo_ = 0;
    std::vector<double> around_[3];
    std::vector<unsigned char> colours_;
};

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

    // Adds a row of samples, their slots or, where a colouring has painted them, their colours;
    // true when it completes an image row, which row() and exponents() then hold.
    bool add(const sample_row &source) {
        if (k_ == 1) {
            if (source.colours != nullptr) {
                std::copy(source.colours, source.colours + out_.size(), out_.begin());
            } else {
                for (int c = 0; c < width_; ++c) {
                    store_direct(c, source.slots[c]);
                }
            }
            if (source.exponents != nullptr && !lambda_.empty()) {
                std::copy(source.exponents, source.exponents + width_, lambda_.begin());
            }
            return true;
        }
        for (int c = 0; c < width_; ++c) {
            for (int i = 0; i < k_; ++i) {
                const int sample = c * k_ + i;
                for (int channel = 0; channel < channels_; ++channel) {
                    sums_[c * channels_ + channel] +=
                        source.colours != nullptr
                            ? linear_light(source.colours[3 * sample + channel])
                        : slots_ ? source.slots[sample]
                                 : light_[source.slots[sample]][channel];
                }
                if (source.exponents != nullptr && !lambda_.empty()) {
                    lambda_[c] += source.exponents[sample];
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

    // Both pointers lead into buffers that the next add() or clear() overwrites, so a row must be
    // written out before either is called.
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
            // Grey without --slots is left only to palettes 0 and 1, the black and white ramps, as
            // format_error refuses the others; red therefore stands for all three channels.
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
    if (o.supersample != 1 || o.slots || o.format != image_format::png ||
        !o.view.colours.is_default() || o.space != space_output::none) {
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
    // The product needs 64 bits: 65536 rows times band 65536 is 2^32. Ten rows in 3 bands start at
    // 0, 3 and 6 and end at 10.
    return static_cast<int>(static_cast<std::int64_t>(height) * band / count);
}

render_failure render_image(const render_options &o, std::FILE *out, std::FILE *exponents,
                            const row_progress &progress, npy_reader *field, std::stop_token stop) {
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
    sample_source samples(o, field);
    int done = 0;
    render_failure failure;
    // A failed write ends the render: the rows still to come are left to the workers to drop.
    struct write_failed {};
    try {
        samples.for_each_row(exponents != nullptr, stop, [&](const sample_row &source) {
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
    } catch (const sample_source::read_failed &e) {
        return {e.message, false, true};
    }
    if (done < rows) {
        return {{}, false, false, true};
    }
    if (!writer.finish()) {
        return {writer.error()};
    }
    return {};
}
