// The painter of a colouring (docs/algorithm.md, "Colourings"): gradient tables in linear light,
// the mappings from |λ| to a place on them, cycles, relief, and the lattice equalise maps by.
#include "engine/colour_painter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "engine/colour_ramp.h"
#include "engine/degree_trig.h"
#include "engine/lyap_arithmetic.h"
#include "engine/portable_exp.h"
#include "engine/render_job.h"
#include "engine/srgb.h"

namespace {

constexpr int last_entry = 4095;

// srgb_value(l), from a table of how many midpoints lie at or below the start of each 4096th of
// the light and one comparison more: no 4096th holds more than one midpoint (the constructor,
// run by the compiler, checks it), so it is the same byte by the same comparisons.
class srgb_lookup {
  public:
    static constexpr int buckets = 4096;

    constexpr srgb_lookup() : first_(), midpoint_() {
        for (int n = 0; n < 255; ++n) midpoint_[n] = srgb_tables::midpoint_light[n];
        midpoint_[255] = 2.0;  // above any light: no 256th value
        int n = 0;
        for (int b = 0; b < buckets; ++b) {
            const double start = static_cast<double>(b) / buckets;
            while (n < 255 && midpoint_[n] <= start) ++n;
            first_[b] = static_cast<unsigned char>(n);
            const double end = static_cast<double>(b + 1) / buckets;
            if (n + 1 < 255 && midpoint_[n + 1] < end) {
                more_than_one_midpoint_in_a_bucket();
            }
        }
    }

    // For l from 0 to 1 and beyond, as light times a factor from 0 to 1 gives it.
    unsigned char operator()(double l) const {
        const int b = l > 0.0 ? (l < 1.0 ? static_cast<int>(l * buckets) : buckets - 1) : 0;
        const int n = first_[b];
        return static_cast<unsigned char>(n + (midpoint_[n] <= l ? 1 : 0));
    }

  private:
    // Not constexpr: reaching it stops the compiler.
    static void more_than_one_midpoint_in_a_bucket() {}

    unsigned char first_[buckets];
    double midpoint_[256];
};

constexpr srgb_lookup to_srgb;

double channel_light(const rgb_triple &c, int channel) {
    return linear_light(channel == 0 ? c.red : channel == 1 ? c.green : c.blue);
}

// Entry k's colour at position k / 4095 of a gradient, in linear light: the first stop's colour
// before it, the last's from it on, and between the stops i and i + 1 around the position, i the
// last stop at or before it, L_i + (L_(i+1) - L_i) x (p - p_i) / (p_(i+1) - p_i).
std::vector<double> gradient_light(const std::vector<colour_stop> &stops) {
    std::vector<double> light(static_cast<std::size_t>(last_entry + 1) * 3);
    const std::size_t last = stops.size() - 1;
    std::size_t i = 0;
    for (int k = 0; k <= last_entry; ++k) {
        const double p = static_cast<double>(k) / last_entry;
        while (i < last && stops[i + 1].position <= p) ++i;
        for (int channel = 0; channel < 3; ++channel) {
            double l = 0.0;
            if (p < stops[0].position) {
                l = channel_light(stops[0].colour, channel);
            } else if (i == last) {
                l = channel_light(stops[last].colour, channel);
            } else {
                const double from = channel_light(stops[i].colour, channel);
                const double to = channel_light(stops[i + 1].colour, channel);
                const double w =
                    (p - stops[i].position) / (stops[i + 1].position - stops[i].position);
                l = from + (to - from) * w;
            }
            light[static_cast<std::size_t>(k) * 3 + channel] = l;
        }
    }
    return light;
}

// Where t (0 to 1) falls after K cycles: u = K x t less its whole part, 1 where u is whole and
// above 0, so that each cycle ends on its gradient's end; then the entry floor(t x 4095 + 0.5).
int entry_of_position(double t, double cycles) {
    if (cycles > 0.0) {
        const double u = cycles * t;
        const double fraction = u - std::floor(u);
        t = fraction == 0.0 && u > 0.0 ? 1.0 : fraction;
    }
    return static_cast<int>(t * last_entry + 0.5);
}

}  // namespace

exponent_distribution sample_distribution(const lyap_view &view) {
    constexpr int side = exponent_distribution::lattice_side;
    const render_job job(view, side, side);
    std::vector<unsigned char> slots(static_cast<std::size_t>(side) * side);
    std::vector<double> lambda(slots.size());
    const std::atomic<std::int32_t> never{0};
    job.render(0, 1, slots.data(), side, lambda.data(), side, never);
    exponent_distribution d;
    for (const double l : lambda) {
        if (l > 0.0) {
            d.chaos.push_back(l);
        } else if (l <= 0.0) {
            d.order.push_back(std::fabs(l));
        }
    }
    std::sort(d.order.begin(), d.order.end());
    std::sort(d.chaos.begin(), d.chaos.end());
    return d;
}

colour_painter::colour_painter(const lyap_view &view, const exponent_distribution &distribution)
    : default_colouring_(view.colours.is_default()),
      palette_bytes_(),
      iterations_(view.iterations),
      contrast_(view.contrast),
      mapping_(view.colours.mapping),
      cycles_(view.colours.cycles),
      nan_bytes_{view.colours.nan_colour.red, view.colours.nan_colour.green,
                 view.colours.nan_colour.blue},
      strength_(view.colours.relief.strength),
      light_x_(0.0),
      light_y_(0.0),
      light_z_(1.0) {
    assert(colouring_error(view.colours).empty() && "a painter paints a good colouring");
    if (default_colouring_) {
        for (int slot = 0; slot < 256; ++slot) {
            const rgb_triple c = ramp_colour(view.palette, slot);
            palette_bytes_[3 * slot] = c.red;
            palette_bytes_[3 * slot + 1] = c.green;
            palette_bytes_[3 * slot + 2] = c.blue;
        }
        strength_ = 0.0;
        return;
    }
    const auto prepare = [this](side &s, const std::vector<colour_stop> &stops,
                                const std::vector<double> &samples) {
        s.light = gradient_light(stops);
        s.bytes.resize(s.light.size());
        for (std::size_t i = 0; i < s.light.size(); ++i) s.bytes[i] = srgb_value(s.light[i]);
        if (mapping_ == colour_mapping::equalise && !samples.empty()) {
            prepare_equalise(s, samples);
        }
    };
    prepare(order_, view.colours.order, distribution.order);
    prepare(chaos_, view.colours.chaos, distribution.chaos);
    const relief_light &r = view.colours.relief;
    const double across = cos_degrees(r.altitude);
    light_x_ = sin_degrees(r.azimuth) * across;
    light_y_ = -(cos_degrees(r.azimuth) * across);
    light_z_ = sin_degrees(r.altitude);
}

// The buckets split the samples where a bucket function, monotone in |λ|, changes: a sample of an
// earlier bucket is below every |λ| of a later one, so a pixel's count is its bucket's start plus
// the samples of its own bucket at most its |λ|.
void colour_painter::prepare_equalise(side &s, const std::vector<double> &samples) const {
    s.samples = samples;
    const double count = static_cast<double>(samples.size());
    s.entry_of_count.resize(samples.size() + 1);
    for (std::size_t n = 0; n <= samples.size(); ++n) {
        s.entry_of_count[n] =
            static_cast<std::uint16_t>(entry_of_position(static_cast<double>(n) / count, cycles_));
    }
    // The buckets spread over the samples up to the last 1/256 of them, which can reach far out
    // (points that are almost superstable); those beyond share the last bucket.
    double reach = samples[samples.size() - 1 - samples.size() / 256];
    if (!(reach > 0.0 && std::isfinite(reach))) {
        reach = 0.0;
        for (const double m : samples) {
            if (std::isfinite(m)) reach = std::max(reach, m);
        }
    }
    s.bucket_scale = reach > 0.0 ? (buckets - 1) / reach : 1.0;
    s.bucket_start.assign(buckets + 1, 0);
    for (const double m : samples) ++s.bucket_start[bucket_of(s, m) + 1];
    for (int b = 0; b < buckets; ++b) s.bucket_start[b + 1] += s.bucket_start[b];
    s.bucket_entry.resize(buckets);
    for (int b = 0; b < buckets; ++b) {
        const std::uint16_t first = s.entry_of_count[s.bucket_start[b]];
        bool shared = true;
        for (std::uint32_t n = s.bucket_start[b] + 1; n <= s.bucket_start[b + 1] && shared; ++n) {
            shared = s.entry_of_count[n] == first;
        }
        s.bucket_entry[b] = static_cast<std::int16_t>(shared ? first : -1);
    }
}

int colour_painter::bucket_of(const side &s, double m) {
    const double scaled = m * s.bucket_scale;
    return scaled < buckets - 1 ? static_cast<int>(scaled) : buckets - 1;
}

bool colour_painter::reads_neighbours() const { return strength_ > 0.0; }

// Linear: t = min(1, |λ| x Contrast / 256); exp: t = 1 - e^(-|λ| x Contrast / 128); a t that is
// not a number (∞ x 0) is 1, where the slots put such a pixel too. Equalise: the share of the
// side's samples at most |λ|, or linear for a side without samples.
template <colour_mapping mapping>
int colour_painter::entry_of(const side &s, double m) const {
    if constexpr (mapping == colour_mapping::equalise) {
        if (!s.samples.empty()) {
            const int b = bucket_of(s, m);
            if (s.bucket_entry[b] >= 0) {
                return s.bucket_entry[b];
            }
            // The samples of the bucket at most m, halving the range by selects, not branches.
            const double *at = s.samples.data() + s.bucket_start[b];
            std::uint32_t left = s.bucket_start[b + 1] - s.bucket_start[b];
            while (left > 1) {
                const std::uint32_t half = left / 2;
                at = at[half] <= m ? at + half : at;
                left -= half;
            }
            const std::size_t n = (at - s.samples.data()) + (left == 1 && at[0] <= m ? 1 : 0);
            return s.entry_of_count[n];
        }
    }
    double t = 0.0;
    if constexpr (mapping == colour_mapping::exp) {
        t = 1.0 - portable_exp(-(m * contrast_) / 128.0);
    } else {
        t = (m * contrast_) / 256.0;
    }
    if (!(t < 1.0)) {
        t = 1.0;
    }
    return entry_of_position(t, cycles_);
}

// The height of a pixel is z = λ x Contrast, in pixels: a step of one slot from a pixel to the
// next is a slope of 1, 45 degrees. Its gradient is taken by central differences, each missing
// or not finite neighbour standing in with the pixel itself, and a pixel that is not finite is
// flat. The shade is max(0, n . l) for the unit normal n of (-dz/dx, -dz/dy, 1) and the unit
// vector l towards the light; `up` and `down` are the rows next to this one, or this one at an
// edge of the image.
void colour_painter::relief_factors(const double *up, const double *row, const double *down,
                                    int width, int first, int count, double *factor) const {
    const auto finite_or = [](double x, double otherwise) {
        return std::isfinite(x) ? x : otherwise;
    };
    for (int i = 0; i < count; ++i) {
        const int c = first + i;
        const double centre = row[c];
        const double left = finite_or(row[c > 0 ? c - 1 : c], centre);
        const double right = finite_or(row[c + 1 < width ? c + 1 : c], centre);
        const double above = finite_or(up[c], centre);
        const double below = finite_or(down[c], centre);
        const bool flat = !std::isfinite(centre);
        const double gx = flat ? 0.0 : ((right - left) * contrast_) / 2.0;
        const double gy = flat ? 0.0 : ((below - above) * contrast_) / 2.0;
        const double shade =
            ((light_z_ - gx * light_x_) - gy * light_y_) / std::sqrt(gx * gx + gy * gy + 1.0);
        // max(0, shade), and 0 for a shade that is not a number (slopes beyond the doubles), by
        // the bits: its sign changes from pixel to pixel, too often for a branch.
        const double lit = std::bit_cast<double>(std::bit_cast<std::uint64_t>(shade) &
                                                 -static_cast<std::uint64_t>(shade > 0.0));
        factor[i] = (1.0 - strength_) + strength_ * lit;
    }
}

template <colour_mapping mapping, bool relief>
void colour_painter::paint_gradient_row(const double *above, const double *row, const double *below,
                                        int width, unsigned char *rgb) const {
    constexpr int chunk = 256;
    double factor[chunk];
    for (int first = 0; first < width; first += chunk) {
        const int count = std::min(chunk, width - first);
        if constexpr (relief) {
            relief_factors(above != nullptr ? above : row, row, below != nullptr ? below : row,
                           width, first, count, factor);
        }
        for (int i = 0; i < count; ++i) {
            const double lambda = row[first + i];
            unsigned char *out = rgb + 3 * static_cast<std::ptrdiff_t>(first + i);
            if (std::isnan(lambda)) {
                out[0] = nan_bytes_[0];
                out[1] = nan_bytes_[1];
                out[2] = nan_bytes_[2];
                continue;
            }
            const side &s = lambda > 0.0 ? chaos_ : order_;
            const std::size_t e =
                3 * static_cast<std::size_t>(entry_of<mapping>(s, std::fabs(lambda)));
            if constexpr (relief) {
                const double f = factor[i];
                out[0] = to_srgb(s.light[e] * f);
                out[1] = to_srgb(s.light[e + 1] * f);
                out[2] = to_srgb(s.light[e + 2] * f);
            } else {
                out[0] = s.bytes[e];
                out[1] = s.bytes[e + 1];
                out[2] = s.bytes[e + 2];
            }
        }
    }
}

void colour_painter::paint_row(const double *above, const double *row, const double *below,
                               int width, unsigned char *rgb) const {
    if (default_colouring_) {
        for (int c = 0; c < width; ++c) {
            const int slot = iterations_ == 0
                                 ? 0
                                 : lyap_arithmetic::exponent_slot(
                                       row[c], lyap_arithmetic::slot_non_positive, contrast_);
            std::copy_n(palette_bytes_ + 3 * slot, 3, rgb + 3 * static_cast<std::ptrdiff_t>(c));
        }
        return;
    }
    const bool relief = reads_neighbours();
    switch (mapping_) {
        case colour_mapping::linear:
            return relief ? paint_gradient_row<colour_mapping::linear, true>(above, row, below,
                                                                             width, rgb)
                          : paint_gradient_row<colour_mapping::linear, false>(above, row, below,
                                                                              width, rgb);
        case colour_mapping::exp:
            return relief ? paint_gradient_row<colour_mapping::exp, true>(above, row, below, width,
                                                                          rgb)
                          : paint_gradient_row<colour_mapping::exp, false>(above, row, below, width,
                                                                           rgb);
        case colour_mapping::equalise:
            return relief ? paint_gradient_row<colour_mapping::equalise, true>(above, row, below,
                                                                               width, rgb)
                          : paint_gradient_row<colour_mapping::equalise, false>(above, row, below,
                                                                                width, rgb);
    }
}
