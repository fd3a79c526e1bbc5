// Tests of the colourings' painter: its colours against the formulas stated here on their own,
// each mapping at its edges, equalise by the view's lattice alone, relief on hand-made fields,
// rows at the image's edges, the default colouring as the palettes' slots, and the check of a
// colouring.
#include "engine/colour_painter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/colour_ramp.h"
#include "engine/colouring.h"
#include "engine/degree_trig.h"
#include "engine/lyap_view.h"
#include "engine/portable_exp.h"
#include "engine/render_job.h"
#include "engine/srgb.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using colour = std::array<unsigned char, 3>;

colour bytes_of(rgb_triple c) { return {c.red, c.green, c.blue}; }

colouring gradients(std::vector<colour_stop> order, std::vector<colour_stop> chaos) {
    colouring c;
    c.order = std::move(order);
    c.chaos = std::move(chaos);
    return c;
}

std::vector<colour_stop> evenly(std::initializer_list<rgb_triple> colours) {
    std::vector<colour_stop> stops;
    const double last = static_cast<double>(colours.size() - 1);
    int i = 0;
    for (const rgb_triple c : colours) stops.push_back({i++ / last, c});
    return stops;
}

const rgb_triple black{0, 0, 0}, white{255, 255, 255}, yellow{255, 220, 0}, navy{0, 20, 120},
    red{200, 30, 10}, teal{0, 160, 150}, grey{200, 200, 200};

// The linear light the formulas give a channel of exponent lambda (not NaN), stated without the
// painter: t from |λ| by the mapping, the cycles, the entry k = floor(t x 4095 + 0.5) at
// position k / 4095, and the stops around that position interpolated in linear light.
double expected_light(const colouring &c, double contrast, const exponent_distribution &d,
                      double lambda, int channel) {
    const bool chaos = lambda > 0.0;
    const std::vector<colour_stop> &stops = chaos ? c.chaos : c.order;
    const std::vector<double> &samples = chaos ? d.chaos : d.order;
    const double m = std::fabs(lambda);
    double t = 0.0;
    if (c.mapping == colour_mapping::equalise && !samples.empty()) {
        std::size_t at_most = 0;
        for (const double s : samples) at_most += s <= m;
        t = static_cast<double>(at_most) / static_cast<double>(samples.size());
    } else if (c.mapping == colour_mapping::exp) {
        t = 1.0 - portable_exp(-(m * contrast) / 128.0);
    } else {
        t = (m * contrast) / 256.0;
        if (t > 1.0) t = 1.0;
    }
    if (std::isnan(t)) t = 1.0;
    if (c.cycles > 0) {
        const double u = c.cycles * t;
        const double f = u - std::floor(u);
        t = f == 0.0 && u > 0.0 ? 1.0 : f;
    }
    const double p = std::floor(t * 4095.0 + 0.5) / 4095.0;
    const auto light = [channel](const colour_stop &s) {
        return linear_light(channel == 0   ? s.colour.red
                            : channel == 1 ? s.colour.green
                                           : s.colour.blue);
    };
    if (p < stops.front().position) return light(stops.front());
    if (p >= stops.back().position) return light(stops.back());
    std::size_t i = 0;
    for (std::size_t j = 0; j < stops.size(); ++j) {
        if (stops[j].position <= p) i = j;
    }
    const colour_stop &from = stops[i];
    const colour_stop &to = stops[i + 1];
    return light(from) +
           (light(to) - light(from)) * ((p - from.position) / (to.position - from.position));
}

// Its colour without relief: the NaN colour, or the sRGB bytes of that light.
colour expected_colour(const colouring &c, double contrast, const exponent_distribution &d,
                       double lambda) {
    if (std::isnan(lambda)) return bytes_of(c.nan_colour);
    colour out{};
    for (int channel = 0; channel < 3; ++channel) {
        out[channel] = srgb_value(expected_light(c, contrast, d, lambda, channel));
    }
    return out;
}

// The colour of pixel (x, y) of a field with relief: the light above times
// (1 - s) + s x max(0, n . l), n the unit normal of (-gx, -gy, 1) for the central differences of
// the heights λ x Contrast (a neighbour outside the field or not finite taken as the pixel
// itself, a pixel not finite flat), l towards the light from the azimuth, clockwise from the
// image's top, and the altitude.
colour expected_relief_colour(const colouring &c, double contrast, const exponent_distribution &d,
                              const std::vector<double> &field, int width, int height, int x,
                              int y) {
    const double centre = field[y * width + x];
    if (std::isnan(centre)) return bytes_of(c.nan_colour);
    const auto at = [&](int col, int row) {
        if (col < 0 || col >= width || row < 0 || row >= height) return centre;
        const double v = field[row * width + col];
        return std::isfinite(v) ? v : centre;
    };
    double gx = ((at(x + 1, y) - at(x - 1, y)) * contrast) / 2.0;
    double gy = ((at(x, y + 1) - at(x, y - 1)) * contrast) / 2.0;
    if (!std::isfinite(centre)) gx = gy = 0.0;
    const double across = cos_degrees(c.relief.altitude);
    const double lx = sin_degrees(c.relief.azimuth) * across;
    const double ly = -(cos_degrees(c.relief.azimuth) * across);
    const double lz = sin_degrees(c.relief.altitude);
    double shade = ((lz - gx * lx) - gy * ly) / std::sqrt(gx * gx + gy * gy + 1.0);
    if (!(shade > 0.0)) shade = 0.0;
    const double factor = (1.0 - c.relief.strength) + c.relief.strength * shade;
    colour out{};
    for (int channel = 0; channel < 3; ++channel) {
        out[channel] = srgb_value(expected_light(c, contrast, d, centre, channel) * factor);
    }
    return out;
}

colour painted(const colour_painter &painter, double lambda) {
    colour out{};
    painter.paint_row(nullptr, &lambda, nullptr, 1, out.data());
    return out;
}

lyap_view view_with(const colouring &c, double contrast = 128.0) {
    lyap_view v;
    v.colours = c;
    v.contrast = contrast;
    return v;
}

// A distribution of a few samples a side, with a tie.
const exponent_distribution small_distribution{{0.1, 0.2, 0.2, 0.5, 1.5}, {0.05, 0.3, 0.9}};

// The exponents of a view at a size, row after row, by the render job.
std::vector<double> field_of(const lyap_view &view, int width, int height) {
    const render_job job(view, width, height);
    std::vector<unsigned char> slots(static_cast<std::size_t>(width) * height);
    std::vector<double> lambda(slots.size());
    const std::atomic<std::int32_t> never{0};
    job.render(0, 1, slots.data(), width, lambda.data(), width, never);
    return lambda;
}

std::vector<unsigned char> painted_image(const colour_painter &painter,
                                         const std::vector<double> &field, int width, int height) {
    std::vector<unsigned char> rgb(field.size() * 3);
    for (int r = 0; r < height; ++r) {
        const double *row = field.data() + static_cast<std::size_t>(r) * width;
        painter.paint_row(r > 0 ? row - width : nullptr, row,
                          r + 1 < height ? row + width : nullptr, width,
                          rgb.data() + static_cast<std::size_t>(r) * width * 3);
    }
    return rgb;
}

TEST(ColourPainter, ColoursFollowTheFormulas) {
    colouring two = gradients(evenly({black, white}), evenly({navy, yellow}));
    colouring inner = two;  // stops not at the ends, a hard edge where two stops meet
    inner.order = {{0.2, red}, {0.5, teal}, {0.5, yellow}, {0.9, navy}};
    colouring exp = two;
    exp.mapping = colour_mapping::exp;
    colouring equalise = inner;
    equalise.mapping = colour_mapping::equalise;
    colouring cycles = inner;
    cycles.cycles = 3;
    colouring exp_cycles = exp;
    exp_cycles.cycles = 7;
    exp_cycles.nan_colour = teal;
    colouring equalise_cycles = equalise;
    equalise_cycles.cycles = 2;
    colouring many = gradients({}, evenly({red, white}));
    for (int i = 0; i < colouring::max_stops; ++i) {
        many.order.push_back(
            {i / 63.0,
             {static_cast<std::uint8_t>(4 * i), static_cast<std::uint8_t>(255 - 4 * i), 90}});
    }
    const struct {
        const char *name;
        colouring c;
        double contrast;
    } cases[] = {
        {"two stops", two, 128.0},
        {"inner stops", inner, 128.0},
        {"exp", exp, 128.0},
        {"exp, contrast 40", exp, 40.0},
        {"equalise", equalise, 128.0},
        {"cycles", cycles, 128.0},
        {"exp cycles", exp_cycles, 90.0},
        {"equalise cycles", equalise_cycles, 128.0},
        {"64 stops", many, 200.0},
    };
    const double exponents[] = {-1.7, -0.93, -0.5, -0.2, -0.13, -0.0123, -1e-5, 1e-5,
                                0.04, 0.21,  0.3,  0.6,  1.1,   3.0,     nan};
    for (const auto &k : cases) {
        const colour_painter painter(view_with(k.c, k.contrast), small_distribution);
        for (const double lambda : exponents) {
            EXPECT_EQ(painted(painter, lambda),
                      expected_colour(k.c, k.contrast, small_distribution, lambda))
                << k.name << ", lambda " << lambda;
        }
    }
    // With relief, over a field of varied exponents with NaN and infinite ones among them, on
    // both sides and every mapping, in several lights.
    const int width = 11;
    const int height = 7;
    std::vector<double> field(width * height);
    for (int i = 0; i < width * height; ++i) {
        field[i] = exponents[(i * 7) % std::size(exponents)] * (1.0 + 0.01 * (i % 5));
    }
    field[20] = inf;
    field[35] = -inf;
    field[50] = nan;
    const relief_light lights[] = {{315.0, 45.0, 1.0}, {90.0, 10.0, 0.6}, {-200.0, 80.0, 0.25}};
    for (const auto &k : cases) {
        for (const relief_light &light : lights) {
            colouring c = k.c;
            c.relief = light;
            const colour_painter painter(view_with(c, k.contrast), small_distribution);
            const std::vector<unsigned char> rgb = painted_image(painter, field, width, height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const unsigned char *p = rgb.data() + 3 * (y * width + x);
                    ASSERT_EQ((colour{p[0], p[1], p[2]}),
                              expected_relief_colour(c, k.contrast, small_distribution, field,
                                                     width, height, x, y))
                        << k.name << ", light from " << light.azimuth << " at " << x << "," << y;
                }
            }
        }
    }
    // The statement above at a point worked by hand: black to white, t = 0.5 x 128 / 256 = 0.25,
    // entry 1024 at 0.25006, linear light 0.25006, sRGB 0.5371 x 255 = 137.
    EXPECT_EQ(expected_colour(two, 128.0, small_distribution, -0.5), (colour{137, 137, 137}));
    // Equalise of 0.2: 3 of the 5 order samples are at most 0.2, t = 0.6, entry 2457 at 0.6, in
    // the inner gradient between yellow at 0.5 and navy at 0.9, a quarter of the way.
    const auto quarter = [](int from, int to) {
        return srgb_value(linear_light(from) +
                          (linear_light(to) - linear_light(from)) * ((0.6 - 0.5) / (0.9 - 0.5)));
    };
    EXPECT_EQ(expected_colour(equalise, 128.0, small_distribution, -0.2),
              (colour{quarter(255, 0), quarter(220, 20), quarter(0, 120)}));
}

// Each mapping at its edges: 0 and -0 are order at t = 0; +inf is chaos and -inf order, both at
// t = 1; t = 1 from the clamp on; NaN is the NaN colour; ∞ x Contrast 0 is t = 1.
TEST(ColourPainter, EachMappingAtItsEdges) {
    colouring c = gradients({{0.0, red}, {1.0, teal}}, {{0.0, navy}, {1.0, yellow}});
    c.nan_colour = grey;
    const colour first_order = bytes_of(red), last_order = bytes_of(teal),
                 first_chaos = bytes_of(navy), last_chaos = bytes_of(yellow),
                 nan_colour = bytes_of(grey);
    for (const colour_mapping mapping :
         {colour_mapping::linear, colour_mapping::exp, colour_mapping::equalise}) {
        c.mapping = mapping;
        for (const int cycles : {0, 1, 5}) {
            c.cycles = cycles;
            const std::string context = "mapping " + std::to_string(static_cast<int>(mapping)) +
                                        ", cycles " + std::to_string(cycles);
            const colour_painter painter(view_with(c), small_distribution);
            EXPECT_EQ(painted(painter, 0.0), first_order) << context;
            EXPECT_EQ(painted(painter, -0.0), first_order) << context;
            EXPECT_EQ(painted(painter, nan), nan_colour) << context;
            EXPECT_EQ(painted(painter, inf), last_chaos) << context;
            EXPECT_EQ(painted(painter, -inf), last_order) << context;
            EXPECT_EQ(painted(painter, std::nextafter(0.0, 1.0)), first_chaos) << context;
            // Beyond the clamp (linear: 2 x 128 / 256 = 1; exp: e^-(50) rounds t to 1; equalise:
            // above every sample).
            EXPECT_EQ(painted(painter, -50.0), last_order) << context;
            EXPECT_EQ(painted(painter, 50.0), last_chaos) << context;
            if (mapping == colour_mapping::linear) {
                EXPECT_EQ(painted(painter, -2.0), last_order) << context;
            }
            const colour_painter flat(view_with(c, 0.0), small_distribution);
            EXPECT_EQ(painted(flat, -inf), last_order) << context << ", contrast 0";
            EXPECT_EQ(painted(flat, inf), last_chaos) << context << ", contrast 0";
            if (mapping != colour_mapping::equalise) {
                EXPECT_EQ(painted(flat, -1.0), first_order) << context << ", contrast 0";
            }
        }
    }
    // Equalise on a side without samples is linear: 0.5 x 128 / 256.
    c.mapping = colour_mapping::equalise;
    c.cycles = 0;
    const exponent_distribution no_chaos{{0.1, 0.2}, {}};
    colouring linear = c;
    linear.mapping = colour_mapping::linear;
    EXPECT_EQ(painted(colour_painter(view_with(c), no_chaos), 0.5),
              painted(colour_painter(view_with(linear), no_chaos), 0.5));
    EXPECT_EQ(painted(colour_painter(view_with(c), no_chaos), 0.15),
              expected_colour(c, 128.0, no_chaos, 0.15));
}

// Equalise maps by the view's 256 x 256 lattice, whatever the image: the distribution of a view
// and of its poster are one, a pixel's colour is its exponent's alone at any size, and the
// lattice's own median order exponent sits in the middle of the order gradient.
TEST(ColourPainter, EqualiseDependsOnTheViewAlone) {
    lyap_view view;
    view.a_min = 3.4;
    view.b_min = 2.5;
    view.b_max = 3.4;
    view.iterations = 100;
    view.colours = gradients(evenly({black, white}), evenly({navy, yellow}));
    view.colours.mapping = colour_mapping::equalise;
    const exponent_distribution d = sample_distribution(view);
    ASSERT_GT(d.order.size(), 1000u);
    ASSERT_GT(d.chaos.size(), 1000u);
    EXPECT_EQ(d.order.size() + d.chaos.size(), 256u * 256u);
    lyap_view recoloured = view;
    recoloured.colours.order = evenly({red, teal});
    recoloured.colours.relief.strength = 0.5;
    EXPECT_EQ(sample_distribution(recoloured).order, d.order);
    EXPECT_EQ(sample_distribution(recoloured).chaos, d.chaos);

    const colour_painter painter(view, d);
    for (const auto &[width, height] : {std::pair{37, 23}, std::pair{300, 211}}) {
        const std::vector<double> field = field_of(view, width, height);
        const std::vector<unsigned char> rgb = painted_image(painter, field, width, height);
        for (std::size_t i = 0; i < field.size(); ++i) {
            const colour c = painted(painter, field[i]);
            ASSERT_EQ((colour{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}), c)
                << width << " x " << height << ", pixel " << i;
            ASSERT_EQ(c, expected_colour(view.colours, view.contrast, d, field[i]));
        }
    }
    const double median = d.order[d.order.size() / 2];
    EXPECT_NEAR(painted(painter, -median)[0], 188, 2);  // linear light 0.5 is sRGB 188
}

// Relief on hand-made planes, one grey, so that only the shading varies. With the light from the
// right at 45 degrees, a plane falling to the right by one height unit a pixel (λ steps of
// 1 / Contrast) faces the light (shade 1), one rising faces away (shade 0), a flat one gets
// sin 45; with the light from the top, the same holds down the image.
TEST(ColourPainter, ReliefShadesPlanesTiltedTowardAndAwayFromTheLight) {
    colouring c = gradients(evenly({grey, grey}), evenly({grey, grey}));
    const int width = 6;
    const int height = 5;
    const double l = linear_light(200);
    const double half = std::sqrt(0.5);
    const struct {
        const char *name;
        double azimuth;
        double strength;
        double slope_x;  // λ x Contrast per column and per row
        double slope_y;
        double factor;  // (1 - strength) + strength x shade
    } cases[] = {
        {"facing the light from the right", 90.0, 1.0, -1.0, 0.0, 1.0},
        {"away from the light from the right", 90.0, 1.0, 1.0, 0.0, 0.0},
        {"away, half strength", 90.0, 0.5, 1.0, 0.0, 0.5},
        {"flat", 90.0, 1.0, 0.0, 0.0, half},
        {"flat, no strength", 90.0, 0.0, 0.0, 0.0, 1.0},
        {"facing the light from the top", 0.0, 1.0, 0.0, 1.0, 1.0},
        {"away from the light from the top", 360.0, 1.0, 0.0, -1.0, 0.0},
        {"facing the light from the left", -90.0, 0.8, 1.0, 0.0, 1.0},
    };
    for (const auto &k : cases) {
        c.relief = {k.azimuth, 45.0, k.strength};
        const colour_painter painter(view_with(c), small_distribution);
        EXPECT_EQ(painter.reads_neighbours(), k.strength > 0.0) << k.name;
        std::vector<double> field(width * height);
        for (int r = 0; r < height; ++r) {
            for (int col = 0; col < width; ++col) {
                field[r * width + col] = (-20.0 + k.slope_x * col + k.slope_y * r) / 128.0;
            }
        }
        const std::vector<unsigned char> rgb = painted_image(painter, field, width, height);
        const unsigned char expected = srgb_value(l * k.factor);
        for (int r = 1; r + 1 < height; ++r) {
            for (int col = 1; col + 1 < width; ++col) {
                EXPECT_NEAR(rgb[3 * (r * width + col)], expected, k.factor == half ? 1 : 0)
                    << k.name << " at " << col << "," << r;
            }
        }
    }
}

// At the image's edges the row itself stands in for a missing row, and a missing column's
// neighbour is the pixel itself; a neighbour that is not finite stands in with the pixel too.
// NaN pixels are the NaN colour, unshaded.
TEST(ColourPainter, RowsAtTheImagesEdges) {
    colouring c = gradients(evenly({black, white}), evenly({navy, yellow}));
    c.relief = {315.0, 30.0, 0.7};
    c.nan_colour = red;
    const colour_painter painter(view_with(c), small_distribution);
    const int width = 5;
    const double above[width] = {-0.3, -0.2, 0.1, 0.4, -0.6};
    const double row[width] = {-0.25, 0.15, -0.05, nan, -0.5};
    const double nans[width] = {nan, nan, nan, nan, nan};
    const double infinities[width] = {inf, -inf, inf, -inf, inf};
    const auto paint = [&](const double *a, const double *b) {
        std::vector<unsigned char> rgb(3 * width);
        painter.paint_row(a, row, b, width, rgb.data());
        return rgb;
    };
    EXPECT_EQ(paint(nullptr, above), paint(row, above));
    EXPECT_EQ(paint(above, nullptr), paint(above, row));
    EXPECT_EQ(paint(nullptr, nullptr), paint(row, row));
    EXPECT_EQ(paint(nans, above), paint(row, above));
    EXPECT_EQ(paint(infinities, above), paint(row, above));
    EXPECT_NE(paint(above, nullptr), paint(nullptr, nullptr));
    const std::vector<unsigned char> rgb = paint(above, nullptr);
    EXPECT_EQ((colour{rgb[9], rgb[10], rgb[11]}), bytes_of(red));

    // The first column's left neighbour is itself: in a row of two it shades as the second pixel
    // of a row whose first pixel repeats it.
    const double two[2] = {-0.4, -0.1};
    const double padded[3] = {-0.4, -0.4, -0.1};
    std::vector<unsigned char> a(6), b(9);
    painter.paint_row(nullptr, two, nullptr, 2, a.data());
    painter.paint_row(nullptr, padded, nullptr, 3, b.data());
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 3, b.begin() + 3));
}

// With no stops every pixel is its slot's colour in the palette: the slot image's colours.
TEST(ColourPainter, DefaultColouringIsThePalettesSlots) {
    lyap_view with_nan;
    with_nan.a_min = 2.0;
    with_nan.b_min = 7.5;
    with_nan.b_max = 8.0;
    with_nan.iterations = 64;
    lyap_view no_iterations;
    no_iterations.iterations = 0;
    for (lyap_view view : {lyap_view{}, with_nan, no_iterations}) {
        for (int palette = 0; palette < ramp_count; ++palette) {
            view.palette = palette;
            const int width = 41;
            const int height = 13;
            const render_job job(view, width, height);
            std::vector<unsigned char> slots(width * height);
            std::vector<double> lambda(slots.size());
            const std::atomic<std::int32_t> never{0};
            job.render(0, 1, slots.data(), width, lambda.data(), width, never);
            const colour_painter painter(view, exponent_distribution{});
            EXPECT_FALSE(painter.reads_neighbours());
            const std::vector<unsigned char> rgb = painted_image(painter, lambda, width, height);
            for (std::size_t i = 0; i < slots.size(); ++i) {
                ASSERT_EQ((colour{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}),
                          bytes_of(ramp_colour(palette, slots[i])))
                    << "palette " << palette << ", pixel " << i << ", iterations "
                    << view.iterations;
            }
        }
    }
}

TEST(ColourPainter, ColouringErrors) {
    const colouring good = gradients(evenly({black, white}), evenly({navy, yellow, red}));
    EXPECT_EQ(colouring_error(good), "");
    EXPECT_EQ(colouring_error(colouring{}), "");
    colouring edges = good;
    edges.order = {{0.0, red}, {0.0, teal}, {1.0, navy}, {1.0, grey}};
    edges.cycles = colouring::max_cycles;
    edges.relief = {-1e6, 90.0, 1.0};
    EXPECT_EQ(colouring_error(edges), "");
    edges.relief = {720.5, 0.0, 0.0};
    EXPECT_EQ(colouring_error(edges), "");

    const auto with = [&good](auto change) {
        colouring c = good;
        change(c);
        return c;
    };
    const struct {
        const char *name;
        colouring c;
    } bad[] = {
        {"one stop", with([](colouring &c) { c.order.resize(1); })},
        {"65 stops", with([](colouring &c) { c.chaos.resize(65, c.chaos.back()); })},
        {"order alone", with([](colouring &c) { c.chaos.clear(); })},
        {"chaos alone", with([](colouring &c) { c.order.clear(); })},
        {"below 0", with([](colouring &c) { c.order.front().position = -0.01; })},
        {"above 1", with([](colouring &c) { c.chaos.back().position = 1.5; })},
        {"not a number", with([](colouring &c) { c.chaos[1].position = nan; })},
        {"decreasing", with([](colouring &c) {
             c.chaos[1].position = 0.0;
             c.chaos[0].position = 0.3;
         })},
        {"mapping", with([](colouring &c) { c.mapping = static_cast<colour_mapping>(3); })},
        {"negative cycles", with([](colouring &c) { c.cycles = -1; })},
        {"too many cycles", with([](colouring &c) { c.cycles = colouring::max_cycles + 1; })},
        {"infinite azimuth", with([](colouring &c) { c.relief.azimuth = inf; })},
        {"azimuth not a number", with([](colouring &c) { c.relief.azimuth = nan; })},
        {"altitude below 0", with([](colouring &c) { c.relief.altitude = -1.0; })},
        {"altitude above 90", with([](colouring &c) { c.relief.altitude = 90.5; })},
        {"strength above 1", with([](colouring &c) { c.relief.strength = 1.01; })},
        {"strength not a number", with([](colouring &c) { c.relief.strength = nan; })},
    };
    for (const auto &k : bad) {
        const std::string error = colouring_error(k.c);
        EXPECT_FALSE(error.empty()) << k.name;
        EXPECT_EQ(error.find('\n'), std::string::npos) << k.name;
    }
    EXPECT_EQ(colouring_error(bad[0].c), "the order gradient has 1 stop, not 2 to 64");
}

}  // namespace
