// Pictures of spheres and of a solid box against intersections computed here, and the rows of a
// picture whatever its bands and threads.
#include "space/ray_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using vector3 = std::array<double, 3>;

// Checks rendered pictures in two ways: against rays and intersections worked out here, and
// against other renders of the same field. The test fields supply lambda, and picture checks the
// settings and renders all rows in one call. For the geometric tests, camera_rays rebuilds the ray
// of a pixel and in_box clips it to the box, which tells whether the pixel should show the solid
// or the background. The remaining tests vary the skipping, the bands or one setting at a time.
double dot(const vector3 &p, const vector3 &q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }

// Lambda is the signed distance to the sphere, negative inside: with centre (3,3,3) and radius
// 0.7, the point (4,3,3) gives 0.3. It never changes faster than the point moves, which the
// margins chosen in the tests rely on.
struct sphere_field : field_sampler {
    vector3 centre;
    double radius;
    sphere_field(vector3 c, double r) : centre(c), radius(r) {}
    void sample(const double *a, const double *b, const double *c, std::size_t count,
                double *lambda) const override {
        for (std::size_t n = 0; n < count; ++n) {
            const vector3 d = {a[n] - centre[0], b[n] - centre[1], c[n] - centre[2]};
            lambda[n] = std::sqrt(dot(d, d)) - radius;
        }
    }
};

struct constant_field : field_sampler {
    void sample(const double *, const double *, const double *, std::size_t count,
                double *lambda) const override {
        std::fill(lambda, lambda + count, -1.0);
    }
};

// A rough field: thin sheets and NaN holes, for what must not depend on the field's shape.
struct rough_field : field_sampler {
    // The value depends on the point alone and no state is kept, so several threads can sample one
    // field and get the same answers in any order.
    void sample(const double *a, const double *b, const double *c, std::size_t count,
                double *lambda) const override {
        for (std::size_t n = 0; n < count; ++n) {
            const double v = std::sin(9 * a[n]) * std::cos(7 * b[n]) + std::sin(13 * c[n] * a[n]);
            lambda[n] = v > 1.2 ? std::nan("") : v - 0.3;
        }
    }
};

// Renders three bytes a pixel, row after row. The settings are checked with EXPECT because a fatal
// ASSERT cannot be used in a function that returns a value.
std::vector<unsigned char> picture(const picture_settings &s, const field_sampler &field) {
    EXPECT_EQ(picture_problem(s), "");
    std::vector<unsigned char> rgb(static_cast<std::size_t>(s.width) * s.height * 3);
    ray_picture(s, field).render_rows(0, s.height, rgb.data());
    return rgb;
}

// The rays as the camera is described: from `distance` half-diagonals away at the azimuth and
// elevation, through the centres of the pixels of a screen whose height spans the field of view.
struct camera_rays {
    vector3 eye, forward, right, up;
    // Half the screen's height at distance 1 from the eye: a field of view of 40 degrees gives tan
    // 20, about 0.364.
    double half_height;
    explicit camera_rays(const picture_settings &s) {
        const double deg = std::numbers::pi / 180;
        const space_box &b = s.box;
        const vector3 centre = {(b.a_min + b.a_max) / 2, (b.b_min + b.b_max) / 2,
                                (b.c_min + b.c_max) / 2};
        const vector3 extent = {b.a_max - b.a_min, b.b_max - b.b_min, b.c_max - b.c_min};
        const double az = s.azimuth * deg, el = s.elevation * deg;
        const vector3 away = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az),
                              std::sin(el)};
        for (int i = 0; i < 3; ++i) {
            // The root is the box's full diagonal, halved to get the unit of distance. A cube of
            // side 2 has a half-diagonal of 1.732, so distance 3 puts the eye 5.196 from the
            // centre.
            eye[i] = centre[i] + s.distance * std::sqrt(dot(extent, extent)) / 2 * away[i];
            forward[i] = -away[i];
        }
        // Both axes come straight from the angles, not from a cross product with the vertical, so
        // they stay defined when the camera looks straight down at elevation 90.
        right = {-std::sin(az), std::cos(az), 0};
        up = {-std::sin(el) * std::cos(az), -std::sin(el) * std::sin(az), std::cos(el)};
        half_height = std::tan(s.field_of_view / 2 * deg);
    }
    vector3 through(const picture_settings &s, int column, int row) const {
        // The half aims at the pixel's centre: column 0 of 160 lies at -0.99375 of the half-width.
        // Rows count downwards while up is positive, hence the opposite sign in y.
        const double x = (2.0 * (column + 0.5) / s.width - 1) * half_height * s.width / s.height;
        const double y = (1 - 2.0 * (row + 0.5) / s.height) * half_height;
        vector3 d;
        for (int i = 0; i < 3; ++i) {
            d[i] = forward[i] + x * right[i] + y * up[i];
        }
        // With a unit direction, positions along the ray are plain distances, comparable with
        // radii and step lengths.
        const double l = std::sqrt(dot(d, d));
        return {d[0] / l, d[1] / l, d[2] / l};
    }
};

// Where a ray is within the box, [enter, leave], and the axis it enters across.
struct box_span {
    double enter = -INFINITY, leave = INFINITY;
    int axis = -1;
};
// Intersects the spans between the three pairs of faces; a ray that misses ends with enter above
// leave. The span is not clipped at the eye, so the eye must be outside the box and look towards
// it, as it does in the sphere test at distances above 1 half-diagonal.
box_span in_box(const space_box &b, const vector3 &o, const vector3 &d) {
    const double low[3] = {b.a_min, b.b_min, b.c_min}, high[3] = {b.a_max, b.b_max, b.c_max};
    box_span s;
    for (int i = 0; i < 3; ++i) {
        // The ray may run either way along an axis, so fmin and fmax sort the two crossings: faces
        // at 1 and 3, origin 5 and direction -0.5 give 8 and 4, so it enters at 4. A zero
        // component gives infinities, which leave the span alone when the origin lies between the
        // faces and empty it when outside.
        const double t0 = (low[i] - o[i]) / d[i], t1 = (high[i] - o[i]) / d[i];
        // The ray is inside once it has passed the last of its three entry planes, so the largest
        // entry wins and names the face that is seen.
        if (std::fmin(t0, t1) > s.enter) {
            s.enter = std::fmin(t0, t1);
            s.axis = i;
        }
        s.leave = std::fmin(s.leave, std::fmax(t0, t1));
    }
    return s;
}

// The match is exact on all three bytes; any other colour counts as the solid.
bool is_background(const picture_settings &s, const unsigned char *pixel) {
    return pixel[0] == s.background[0] && pixel[1] == s.background[1] &&
           pixel[2] == s.background[2];
}

struct camera_case {
    double azimuth, elevation, distance, field_of_view;
};

// Each pixel hits the solid, a ball or a ball cut by the box, exactly when its ray meets it, but
// for the rays within a step of its outline, where the march may step over it.
TEST(RayPicture, SpheresAgainstRaySphereIntersections) {
    const camera_case cameras[] = {{35, 25, 3, 40}, {-120, 90, 2.5, 50}, {200, -40, 1.8, 60}};
    struct ball {
        vector3 centre;
        double radius;
    };
    const ball balls[] = {{{3.0, 3.0, 3.0}, 0.7}, {{3.4, 2.9, 3.1}, 0.9}};
    for (const camera_case &camera : cameras) {
        for (const ball &solid : balls) {
            picture_settings s;
            s.width = 160;
            s.height = 120;
            s.steps = 128;
            s.azimuth = camera.azimuth, s.elevation = camera.elevation;
            s.distance = camera.distance, s.field_of_view = camera.field_of_view;
            // The distance to the sphere changes by no more than the distance moved: a coarse
            // cell whose corners are all its diagonal away holds none of the ball.
            s.margin = std::sqrt(3.0) * 2.0 / s.coarse_cells;
            const sphere_field field(solid.centre, solid.radius);
            const std::vector<unsigned char> rgb = picture(s, field);
            const camera_rays rays(s);
            // The length of one march step across a box of side 2: 2 / 128 = 0.015625. It serves
            // below as the tolerance around outlines.
            const double step = 2.0 / s.steps;
            int checked = 0, hits = 0;
            for (int row = 0; row < s.height; ++row) {
                for (int column = 0; column < s.width; ++column) {
                    const vector3 d = rays.through(s, column, row);
                    const vector3 to_centre = {solid.centre[0] - rays.eye[0],
                                               solid.centre[1] - rays.eye[1],
                                               solid.centre[2] - rays.eye[2]};
                    // The distance along the ray to its closest point to the centre; miss_by then
                    // follows from Pythagoras. Rounding can push the difference just below 0,
                    // where the square root would be NaN, hence the fmax.
                    const double along = dot(to_centre, d);
                    const double miss_by =
                        std::sqrt(std::fmax(dot(to_centre, to_centre) - along * along, 0.0));
                    const box_span box = in_box(s.box, rays.eye, d);
                    // Stays infinite for a ray that misses the ball, so the tolerance test on
                    // overlap does not drop it and it counts as a miss.
                    double overlap = -INFINITY;
                    if (miss_by < solid.radius) {
                        const double half =
                            std::sqrt(solid.radius * solid.radius - miss_by * miss_by);
                        // The length of ray that ball and box share, negative for a gap. Radius
                        // 0.7 missed by 0.42 gives half 0.56; with along at 5 and the box from 4
                        // to 5, the overlap is 5 - 4.44 = 0.56.
                        overlap =
                            std::fmin(box.leave, along + half) - std::fmax(box.enter, along - half);
                    }
                    if (std::fabs(miss_by - solid.radius) < step || std::fabs(overlap) < step) {
                        continue;
                    }
                    const bool hit = overlap > 0;
                    ++checked;
                    hits += hit;
                    ASSERT_EQ(!is_background(s, &rgb[3 * (row * s.width + column)]), hit)
                        << "pixel " << column << ", " << row << " of the camera at "
                        << camera.azimuth << ", " << camera.elevation;
                }
            }
            // Guards against a test that passes by skipping: 17280 of the 19200 pixels must be
            // compared, and enough of them must hit the ball.
            EXPECT_GT(checked, s.width * s.height * 9 / 10);
            EXPECT_GT(hits, 500);
        }
    }
}

// A field below the threshold everywhere fills the box: its visible faces, each lit evenly by
// its own normal, three shades for three faces.
TEST(RayPicture, SolidBoxShowsItsFacesEachInOneShade) {
    picture_settings s;
    s.width = 120;
    s.height = 90;
    s.box = {1.0, 3.0, 2.0, 3.0, 3.0, 3.5};
    // A highlight changes with the viewing direction and would vary across a flat face, so it is
    // turned off.
    s.specular = 0.0;
    const std::vector<unsigned char> rgb = picture(s, constant_field());
    const camera_rays rays(s);
    std::map<int, std::array<unsigned char, 3>> shade_of_face;
    for (int row = 0; row < s.height; ++row) {
        for (int column = 0; column < s.width; ++column) {
            const unsigned char *pixel = &rgb[3 * (row * s.width + column)];
            const vector3 d = rays.through(s, column, row);
            const box_span box = in_box(s.box, rays.eye, d);
            // Rays that graze an edge or corner, inside or just outside, may go either way and are
            // left out.
            if (std::fabs(box.leave - box.enter) < 0.02) {
                continue;
            }
            ASSERT_EQ(is_background(s, pixel), box.enter > box.leave) << column << ", " << row;
            if (box.enter > box.leave) {
                continue;
            }
            // Numbers the six faces: twice the axis, plus 1 when the ray travels upwards along it
            // and so enters by the low face. Entering across axis 2 while going down gives face 4,
            // the top.
            const int face = 2 * box.axis + (d[box.axis] > 0);
            // The first pixel on a face sets its shade, since try_emplace leaves an existing entry
            // alone; later pixels are compared with it.
            const auto [known, first] =
                shade_of_face.try_emplace(face, std::array{pixel[0], pixel[1], pixel[2]});
            if (!first) {
                EXPECT_EQ(known->second, (std::array{pixel[0], pixel[1], pixel[2]}))
                    << "face " << face;
            }
        }
    }
    // Fatal, because the lines below step through the map and need its three entries.
    ASSERT_EQ(shade_of_face.size(), 3u);
    EXPECT_NE(shade_of_face.begin()->second, std::next(shade_of_face.begin())->second);
    EXPECT_NE(shade_of_face.begin()->second, shade_of_face.rbegin()->second);
}

// Skipping the coarse cells that cannot hold the solid changes no pixel, asks the field for far
// fewer points, and asks for them in batches of many. A ball of radius 0 is too small to be seen:
// the picture shows the ball.
TEST(RayPicture, EmptySpaceSkippedChangesNoPixel) {
    struct skip_case {
        int coarse_cells;
        vector3 centre;
        double radius;
    };
    // The second ball lies within one coarse cell, clear of its corners.
    const skip_case cases[] = {{32, {2.6, 3.3, 2.9}, 0.45}, {4, {2.25, 2.3, 2.2}, 0.2}};
    for (const skip_case &c : cases) {
        picture_settings s;
        s.width = 96;
        s.height = 64;
        s.coarse_cells = c.coarse_cells;
        // The diagonal of a coarse cell: about 0.108 for 32 cells and 0.866 for 4. No point of a
        // cell is further than this from a corner, so a cell that holds part of the ball has no
        // corner value above the margin, even when the ball touches none of the corners.
        s.margin = std::sqrt(3.0) * 2.0 / s.coarse_cells;
        const sphere_field field(c.centre, c.radius);
        picture_settings every_step = s;
        // With no coarse cells nothing is skipped, which makes this the reference picture.
        every_step.coarse_cells = 0;
        const std::vector<unsigned char> skipped_picture = picture(s, field);
        EXPECT_EQ(skipped_picture, picture(every_step, field));
        EXPECT_NE(skipped_picture, picture(s, sphere_field(c.centre, 0.0)));
        if (c.coarse_cells != 32) {
            continue;
        }
        const ray_picture skipping(s, field), marching(every_step, field);
        std::vector<unsigned char> row(s.width * 3);
        ray_picture::sampling skipped, marched;
        for (int y = 0; y < s.height; ++y) {
            // The row buffer is overwritten on each call; what counts here is how many points and
            // batches the two renderers report.
            const ray_picture::sampling one = skipping.render_row(y, row.data());
            skipped.points += one.points, skipped.batches += one.batches;
            const ray_picture::sampling all = marching.render_row(y, row.data());
            marched.points += all.points, marched.batches += all.batches;
        }
        // Skipping must save more than three quarters of the points. The next check asks for over
        // 48 points a batch on average at width 96; the bar is lower with skipping, where fewer
        // points are left to group.
        EXPECT_LT(skipped.points * 4, marched.points);
        EXPECT_GT(marched.points / marched.batches, static_cast<std::size_t>(s.width) / 2);
        EXPECT_GT(skipped.points / skipped.batches, 8u);
    }
}

// Bands of rows rendered on threads, with 3 x 3 rays a pixel, are the whole picture's rows.
TEST(RayPicture, BandsOnThreadsAreTheWholePicturesRows) {
    picture_settings s;
    s.width = 70;
    s.height = 41;
    s.supersampling = 3;
    s.azimuth = 150;
    const rough_field field;
    const std::vector<unsigned char> whole = picture(s, field);
    std::vector<unsigned char> banded(whole.size());
    // One const picture serves all four threads at once, so render_rows must not change shared
    // state.
    const ray_picture shared(s, field);
    // Uneven bands of 1, 16, 13 and 11 rows, so that a result depending on where a band starts or
    // how long it is would show.
    const int bands[] = {0, 1, 17, 30, 41};
    std::vector<std::thread> threads;
    for (int n = 0; n + 1 < 5; ++n) {
        // n is copied because the loop changes it while the thread runs. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, n] {
            // Each band writes from its own first row, byte 3 * 70 * 17 = 3570 for row 17, so the
            // threads' ranges do not overlap.
            shared.render_rows(bands[n], bands[n + 1], &banded[3 * s.width * bands[n]]);
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    EXPECT_EQ(banded, whole);
    int lit = 0;
    for (std::size_t n = 0; n < whole.size(); n += 3) {
        lit += !is_background(s, &whole[n]);
    }
    // Two blank pictures would be equal too, so more than 287 of the 2870 pixels must show the
    // solid.
    EXPECT_GT(lit, s.width * s.height / 10);
}

TEST(RayPicture, SettingsThatMakeNoPicture) {
    struct bad {
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(picture_settings &);
        const char *problem;
    };
    const bad cases[] = {
        {[](picture_settings &s) { s.box.b_max = s.box.b_min; },
         "the box needs finite rates, each lower end below its upper end"},
        {[](picture_settings &s) { s.box.c_min = NAN; },
         "the box needs finite rates, each lower end below its upper end"},
        {[](picture_settings &s) { s.threshold = INFINITY; },
         "the threshold must be a finite number"},
        {[](picture_settings &s) { s.width = 0; },
         "the picture's width and height must be 1 to 65536"},
        {[](picture_settings &s) { s.supersampling = 17; }, "the supersampling must be 1 to 16"},
        {[](picture_settings &s) { s.light_elevation = NAN; },
         "the camera's and the light's angles must be finite numbers"},
        {[](picture_settings &s) { s.distance = 0; },
         "the camera's distance must be above 0 and at most 1e6 half-diagonals"},
        {[](picture_settings &s) { s.field_of_view = 180; },
         "the field of view must lie between 0 and 180 degrees"},
        {[](picture_settings &s) { s.steps = 0; }, "the march's steps must be 1 to 65536 a side"},
        {[](picture_settings &s) { s.coarse_cells = 257; },
         "the coarse lattice must have 0 to 256 cells a side"},
        {[](picture_settings &s) { s.margin = -1; },
         "the empty-space margin must be a finite number, 0 or above"},
        {[](picture_settings &s) { s.diffuse = NAN; },
         "the light's terms must be finite numbers, 0 or above"},
        {[](picture_settings &s) { s.shininess = -1; }, "the shininess must be 0 to 1024"},
    };
    // The defaults must pass first: each case then starts from fresh defaults and changes one
    // setting, so the message it gets is due to that change.
    EXPECT_EQ(picture_problem(picture_settings()), "");
    for (const bad &c : cases) {
        picture_settings s;
        c.change(s);
        EXPECT_EQ(picture_problem(s), c.problem);
    }
}

}  // namespace
