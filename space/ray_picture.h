// Pictures of the solid where a field lies below a threshold, by rays marched through the box
// of rates to its surface. docs/algorithm.md ("Pictures of the space") gives the method.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// A field of exponents over the rates, asked for many points at once so that a vectorised
// kernel can take them in lanes. Called from several threads at once; the same point always
// gives the same value, whatever the batch it comes in.
class field_sampler {
  public:
    virtual ~field_sampler() = default;
    // lambda[n] = the field at (a[n], b[n], c[n]) for n < count.
    virtual void sample(const double *a, const double *b, const double *c, std::size_t count,
                        double *lambda) const = 0;
};

struct space_box {
    double a_min = 2.0, a_max = 4.0;
    double b_min = 2.0, b_max = 4.0;
    double c_min = 2.0, c_max = 4.0;
};

struct picture_settings {
    space_box box;
    // The solid is where lambda < threshold; NaN is chaos, which is transparent.
    double threshold = 0.0;
    int width = 640;
    int height = 480;
    // k x k rays a pixel, averaged in linear light.
    int supersampling = 1;
    // The camera looks at the box's centre from `distance` half-diagonals away, azimuth about the
    // c axis from the a axis towards b, elevation above the a-b plane, all in degrees; the field
    // of view is the picture's height.
    double azimuth = 35.0;
    double elevation = 25.0;
    double distance = 3.0;
    double field_of_view = 40.0;
    // The direction towards the light, in the same angles.
    double light_azimuth = 70.0;
    double light_elevation = 50.0;
    // The march's step: a side of the box over `steps`, measured in the box scaled to a unit cube.
    int steps = 256;
    // Empty space: the field on a lattice of coarse_cells cells a side (0 for none); a cell all of
    // whose corners lie at threshold + margin or above (or are NaN) is taken to hold no solid.
    int coarse_cells = 64;
    double margin = 0.5;
    // Colours as sRGB bytes; the light's terms in linear light.
    std::array<unsigned char, 3> surface{214, 178, 110};
    std::array<unsigned char, 3> background{24, 26, 32};
    double ambient = 0.12;
    double diffuse = 0.8;
    double specular = 0.35;
    int shininess = 24;
};

// Why the settings make no picture, one line, or empty.
std::string picture_problem(const picture_settings &settings);

// A picture's settings and field, with the coarse lattice sampled once; any rows of it rendered,
// on any threads, each the same bytes as the whole picture's.
class ray_picture {
  public:
    // `settings` must have no picture_problem. The sampler must outlive the picture.
    ray_picture(const picture_settings &settings, const field_sampler &field);

    // Rows first_row to end_row - 1, 3 bytes (red, green, blue) a pixel, rows one after the
    // other from rgb.
    void render_rows(int first_row, int end_row, unsigned char *rgb) const;

    // The points a row's rendering asked the field for, and in how many batches, for the
    // benchmarks and tests.
    struct sampling {
        std::size_t points = 0;
        std::size_t batches = 0;
    };
    sampling render_row(int row, unsigned char *rgb) const;

  private:
    bool empty_cell(const std::array<double, 3> &point, std::array<double, 3> &cell_low,
                    std::array<double, 3> &cell_high) const;

    picture_settings settings_;
    const field_sampler &field_;
    std::array<double, 3> low_, high_;
    std::array<double, 3> eye_, forward_, right_, up_, light_;
    double screen_half_height_;
    // Per coarse cell, in order c, b, a: whether it holds no solid.
    std::vector<unsigned char> empty_;
    std::vector<double> lattice_[3];
};
