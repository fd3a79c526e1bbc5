// The ray marcher: a row's rays marched together, each of its steps one batch of the field.
#include "space/ray_picture.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/degree_trig.h"
#include "engine/srgb.h"
#include "space/volume_grid.h"

namespace {

using vector3 = std::array<double, 3>;

// The crossing is halved this often after the step that found it: to 1/1024 of a step.
constexpr int bisections = 10;
// The most steps one ray takes in a round of the march.
constexpr std::size_t max_run = 64;

double dot(const vector3 &p, const vector3 &q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }

// False leaves p as it was, for a zero, infinite or NaN length; the negated comparison is what
// catches NaN. The shading relies on this to choose another normal.
bool normalise(vector3 &p) {
    const double length = std::sqrt(dot(p, p));
    if (!(length > 0.0) || !std::isfinite(length)) {
        return false;
    }
    p = {p[0] / length, p[1] / length, p[2] / length};
    return true;
}

// A unit vector: the azimuth turns from the a axis toward b, and the elevation lifts it toward c.
vector3 direction_of(double azimuth, double elevation) {
    const double ce = cos_degrees(elevation);
    return {ce * cos_degrees(azimuth), ce * sin_degrees(azimuth), sin_degrees(elevation)};
}

// x to the power n by multiplication alone.
double power(double x, int n) {
    double result = 1.0;
    while (n > 0) {
        // Each set bit of n multiplies in the matching square: for n = 5 these are x and x to the
        // 4th. With n = 0 the result is 1.
        if (n & 1) {
            result *= x;
        }
        x *= x;
        n >>= 1;
    }
    return result;
}

bool finite_box(const space_box &b) {
    const double ends[6] = {b.a_min, b.a_max, b.b_min, b.b_max, b.c_min, b.c_max};
    return std::all_of(std::begin(ends), std::end(ends), [](double x) { return std::isfinite(x); });
}

// One ray of a row: its direction, where it is in the box, and how far its march has come.
struct ray {
    vector3 direction;
    // Distances from the eye along the unit direction, between which the ray is in the box.
    double start = 0.0;
    double end = -1.0;
    double step = 0.0;
    // The axis of the face the ray enters by, which gives a cap its normal; -1 when the eye is in
    // the box.
    int entry_axis = -1;
    // The number of the next step. Its distance is worked out as start + sample * step rather than
    // summed, so rounding does not build up along the ray.
    long long sample = 0;
    // The bracket of the crossing: outside at low, inside at high.
    double low = 0.0;
    double high = 0.0;
    // A ray that meets the box goes from miss to marching, then to cap, to refining or back to
    // miss. Refining ends as hit.
    enum { marching, refining, hit, cap, miss } state = miss;
    vector3 normal{};
};

}  // namespace

// Gives the first problem found, or an empty string when the settings can be used. The constructor
// asserts that it is empty.
std::string picture_problem(const picture_settings &s) {
    const space_box &b = s.box;
    if (!finite_box(b) || !(b.a_min < b.a_max && b.b_min < b.b_max && b.c_min < b.c_max)) {
        return "the box needs finite rates, each lower end below its upper end";
    }
    if (!std::isfinite(s.threshold)) {
        return "the threshold must be a finite number";
    }
    if (s.width < 1 || s.height < 1 || s.width > 65536 || s.height > 65536) {
        return "the picture's width and height must be 1 to 65536";
    }
    if (s.supersampling < 1 || s.supersampling > 16) {
        return "the supersampling must be 1 to 16";
    }
    const double angles[4] = {s.azimuth, s.elevation, s.light_azimuth, s.light_elevation};
    if (!std::all_of(std::begin(angles), std::end(angles),
                     [](double x) { return std::isfinite(x); })) {
        return "the camera's and the light's angles must be finite numbers";
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(s.distance > 0.0 && s.distance <= 1e6)) {
        return "the camera's distance must be above 0 and at most 1e6 half-diagonals";
    }
    // At 180 the half angle would be 90 degrees, where the tangent that sizes the screen has no
    // finite value.
    if (!(s.field_of_view > 0.0 && s.field_of_view < 180.0)) {
        return "the field of view must lie between 0 and 180 degrees";
    }
    if (s.steps < 1 || s.steps > 65536) {
        return "the march's steps must be 1 to 65536 a side";
    }
    if (s.coarse_cells < 0 || s.coarse_cells > 256) {
        return "the coarse lattice must have 0 to 256 cells a side";
    }
    if (!(s.margin >= 0.0 && std::isfinite(s.margin))) {
        return "the empty-space margin must be a finite number, 0 or above";
    }
    const double terms[3] = {s.ambient, s.diffuse, s.specular};
    if (!std::all_of(std::begin(terms), std::end(terms),
                     [](double x) { return x >= 0.0 && std::isfinite(x); })) {
        return "the light's terms must be finite numbers, 0 or above";
    }
    if (s.shininess < 0 || s.shininess > 1024) {
        return "the shininess must be 0 to 1024";
    }
    return {};
}

ray_picture::ray_picture(const picture_settings &settings, const field_sampler &field)
    : settings_(settings), field_(field) {
    // An assert is gone when NDEBUG is defined, so the caller has to check the settings itself.
    assert(picture_problem(settings_).empty() && "the picture's settings must be checked first");
    const space_box &b = settings_.box;
    low_ = {b.a_min, b.b_min, b.c_min};
    high_ = {b.a_max, b.b_max, b.c_max};
    vector3 centre{}, extent{};
    for (int axis = 0; axis < 3; ++axis) {
        centre[axis] = low_[axis] + (high_[axis] - low_[axis]) / 2.0;
        extent[axis] = high_[axis] - low_[axis];
    }
    // The camera's distance counts in this unit, so boxes of any size are framed alike. For a unit
    // cube it is about 0.866, and a distance of 2 puts the eye about 1.73 from the centre.
    const double half_diagonal = std::sqrt(dot(extent, extent)) / 2.0;
    const vector3 away = direction_of(settings_.azimuth, settings_.elevation);
    for (int axis = 0; axis < 3; ++axis) {
        eye_[axis] = centre[axis] + settings_.distance * half_diagonal * away[axis];
        forward_[axis] = -away[axis];
    }
    const double sa = sin_degrees(settings_.azimuth), ca = cos_degrees(settings_.azimuth);
    const double se = sin_degrees(settings_.elevation), ce = cos_degrees(settings_.elevation);
    // Right has no c part, which keeps the horizon level. Both vectors come from the angles rather
    // than from a cross product with the c axis, so they hold even when looking straight up or
    // down.
    right_ = {-sa, ca, 0.0};
    up_ = {-se * ca, -se * sa, ce};
    light_ = direction_of(settings_.light_azimuth, settings_.light_elevation);
    const double half = settings_.field_of_view / 2.0;
    // The tangent of half the vertical angle: half the screen's height at distance 1 from the eye,
    // so 1 for a field of view of 90 degrees.
    screen_half_height_ = sin_degrees(half) / cos_degrees(half);

    const int m = settings_.coarse_cells;
    // Without a lattice empty_ has no entries, so render_row must test coarse_cells before it
    // calls empty_cell.
    if (m == 0) {
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        lattice_[axis] = even_rates(low_[axis], high_[axis], m + 1);
    }
    // The lattice a plane of c at a time: a cell is empty when its eight corners are.
    const std::size_t plane = static_cast<std::size_t>(m + 1) * static_cast<std::size_t>(m + 1);
    std::vector<double> a(plane), bs(plane), c(plane);
    // Flags for two planes only, the current and the one before, which take turns by the parity of
    // k.
    std::vector<unsigned char> clear[2] = {std::vector<unsigned char>(plane),
                                           std::vector<unsigned char>(plane)};
    std::vector<double> lambda(plane);
    empty_.assign(static_cast<std::size_t>(m) * m * m, 0);
    // The field may dip between the corners, so they must clear the threshold by the margin. With
    // threshold 0 and margin 0.5, a corner at 0.4 keeps its cells in the march.
    const double enough = settings_.threshold + settings_.margin;
    for (int k = 0; k <= m; ++k) {
        for (int j = 0; j <= m; ++j) {
            for (int i = 0; i <= m; ++i) {
                const std::size_t n = static_cast<std::size_t>(j) * (m + 1) + i;
                a[n] = lattice_[0][i];
                bs[n] = lattice_[1][j];
                c[n] = lattice_[2][k];
            }
        }
        field_.sample(a.data(), bs.data(), c.data(), plane, lambda.data());
        std::vector<unsigned char> &now = clear[k % 2];
        for (std::size_t n = 0; n < plane; ++n) {
            // NaN counts as outside the solid, as it does in the march.
            now[n] = std::isnan(lambda[n]) || lambda[n] >= enough;
        }
        // The first plane closes no cells; from then on plane k completes the layer k - 1.
        if (k == 0) {
            continue;
        }
        const std::vector<unsigned char> &before = clear[(k - 1) % 2];
        for (int j = 0; j < m; ++j) {
            for (int i = 0; i < m; ++i) {
                const std::size_t n = static_cast<std::size_t>(j) * (m + 1) + i;
                // The corner itself, its neighbour in a, its neighbour in b and the one in both:
                // for m = 4 these are n, n + 1, n + 5 and n + 6.
                const std::size_t corners[4] = {n, n + 1, n + m + 1, n + m + 2};
                bool empty = true;
                for (const std::size_t corner : corners) {
                    empty = empty && before[corner] && now[corner];
                }
                // The a index runs fastest, then b, then c; empty_cell reads with the same
                // formula.
                empty_[(static_cast<std::size_t>(k - 1) * m + j) * m + i] = empty;
            }
        }
    }
}

bool ray_picture::empty_cell(const vector3 &point, vector3 &cell_low, vector3 &cell_high) const {
    const int m = settings_.coarse_cells;
    int index[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double u = (point[axis] - low_[axis]) / (high_[axis] - low_[axis]) * m;
        // Clamped because rounding can put a point just outside the box, and a point on the upper
        // face gives u = m: with 4 cells, 4 becomes cell 3. This also keeps index + 1 inside the
        // lattice.
        index[axis] = u < 0.0 ? 0 : u >= m ? m - 1 : static_cast<int>(u);
        cell_low[axis] = lattice_[axis][index[axis]];
        cell_high[axis] = lattice_[axis][index[axis] + 1];
    }
    return empty_[(static_cast<std::size_t>(index[2]) * m + index[1]) * m + index[0]] != 0;
}

void ray_picture::render_rows(int first_row, int end_row, unsigned char *rgb) const {
    for (int row = first_row; row < end_row; ++row) {
        // The buffer starts at first_row, not at the picture's top, so a caller can render a band
        // of rows into a buffer of its own.
        render_row(row, rgb + static_cast<std::size_t>(row - first_row) * settings_.width * 3);
    }
}

// Sets up the row's rays, marches them to a bracket of the crossing, halves that, takes the
// normals and shades. The field is asked in batches throughout, and the result tells how many
// points and batches that took.
ray_picture::sampling ray_picture::render_row(int row, unsigned char *rgb) const {
    const picture_settings &s = settings_;
    const int k = s.supersampling;
    const std::size_t count = static_cast<std::size_t>(s.width) * k * k;
    const double aspect = static_cast<double>(s.width) / s.height;
    std::vector<ray> rays(count);
    for (std::size_t n = 0; n < count; ++n) {
        ray &r = rays[n];
        const int column = static_cast<int>(n / (k * k)), sub = static_cast<int>(n % (k * k));
        // Rays pass through the centres of k by k sub-squares of the pixel. With width 2 and k = 1
        // the bracket gives -0.5 and 0.5. The aspect widens x alone, so pixels stay square.
        const double x =
            (2.0 * (column + (sub % k + 0.5) / k) / s.width - 1.0) * screen_half_height_ * aspect;
        // Rows count down from the top, so y falls as row grows.
        const double y = (1.0 - 2.0 * (row + (sub / k + 0.5) / k) / s.height) * screen_half_height_;
        for (int axis = 0; axis < 3; ++axis) {
            r.direction[axis] = forward_[axis] + x * right_[axis] + y * up_[axis];
        }
        normalise(r.direction);
        // Where the ray is in the box: the slabs of the three axes.
        double enter = -INFINITY, leave = INFINITY;
        bool misses = false;
        double scaled = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double d = r.direction[axis];
            scaled += (d / (high_[axis] - low_[axis])) * (d / (high_[axis] - low_[axis]));
            // A ray parallel to these two faces never crosses them: it misses unless the eye lies
            // between them. Dividing by d here could give NaN.
            if (d == 0.0) {
                misses = misses || eye_[axis] < low_[axis] || eye_[axis] > high_[axis];
                continue;
            }
            const double t_low = (low_[axis] - eye_[axis]) / d,
                         t_high = (high_[axis] - eye_[axis]) / d;
            const double near = std::fmin(t_low, t_high), far = std::fmax(t_low, t_high);
            // The ray is in the box once it has passed the last of the three near faces, so the
            // largest distance wins and its axis is the entry face.
            if (near > enter) {
                enter = near;
                r.entry_axis = axis;
            }
            leave = std::fmin(leave, far);
        }
        // The eye is already past the near faces, so the march starts at the eye and no face was
        // entered. A box wholly behind has leave below 0 and fails the next test.
        if (enter < 0.0) {
            enter = 0.0;
            r.entry_axis = -1;
        }
        if (!misses && enter <= leave) {
            r.start = enter;
            r.end = leave;
            // One step moves the ray 1/steps in a box scaled to a unit cube, whatever its sides.
            // Along a side of length 2 with 100 steps, scaled is 0.25 and the step 0.02.
            r.step = 1.0 / (s.steps * std::sqrt(scaled));
            r.state = ray::marching;
        }
    }

    sampling asked;
    std::vector<double> pa, pb, pc, lambda;
    std::vector<std::size_t> batch;
    // Asks the field for the points gathered so far; lambda[i] then belongs to the i-th point
    // added. The callers must clear the three lists before they gather anew.
    const auto run_batch = [&] {
        lambda.resize(pa.size());
        field_.sample(pa.data(), pb.data(), pc.data(), pa.size(), lambda.data());
        asked.points += pa.size();
        ++asked.batches;
    };
    const auto add_point = [&](const vector3 &p) {
        pa.push_back(p[0]);
        pb.push_back(p[1]);
        pc.push_back(p[2]);
    };
    const auto at = [&](const ray &r, double t) {
        return vector3{eye_[0] + t * r.direction[0], eye_[1] + t * r.direction[1],
                       eye_[2] + t * r.direction[2]};
    };

    // The march: each round, every ray still going takes its next steps outside empty cells, as
    // many as keep the batch as full as the first round's (at most max_run a ray), so that the
    // field gets many points a call to the end; a ray's steps past its crossing are dropped.
    std::vector<std::size_t> going;
    for (std::size_t n = 0; n < count; ++n) {
        if (rays[n].state == ray::marching) {
            going.push_back(n);
        }
    }
    const std::size_t full = going.size();
    std::vector<long long> samples;
    std::vector<std::size_t> runs;
    while (!going.empty()) {
        pa.clear(), pb.clear(), pc.clear(), batch.clear(), samples.clear(), runs.clear();
        // Rounded up: of 1000 rays at first, 300 still going take 4 steps each, 1200 points in
        // all.
        const std::size_t run = std::min(max_run, (full + going.size() - 1) / going.size());
        for (const std::size_t n : going) {
            ray &r = rays[n];
            std::size_t taken = 0;
            while (taken < run) {
                const double t = r.start + static_cast<double>(r.sample) * r.step;
                // Steps already taken this round still count; a ray with none left is found in the
                // next round and becomes a miss.
                if (t > r.end) {
                    break;
                }
                const vector3 p = at(r, t);
                vector3 cell_low, cell_high;
                if (s.coarse_cells == 0 || !empty_cell(p, cell_low, cell_high)) {
                    add_point(p);
                    // Skipped cells leave gaps in a ray's step numbers, so each point has to bring
                    // its own.
                    samples.push_back(r.sample);
                    ++r.sample;
                    ++taken;
                    continue;
                }
                // The ray leaves the cell through the nearest of the faces it is heading for: the
                // upper one where d is positive, else the lower.
                double exit = INFINITY;
                for (int axis = 0; axis < 3; ++axis) {
                    const double d = r.direction[axis];
                    if (d != 0.0) {
                        exit = std::fmin(exit,
                                         ((d > 0.0 ? cell_high : cell_low)[axis] - eye_[axis]) / d);
                    }
                }
                // The first step at or past the exit, so skipping never shifts where the ray is
                // sampled. With start 1, step 0.25 and exit 2.1 it is step 5, at 2.25.
                const double next = std::ceil((exit - r.start) / r.step);
                // At least one step on, or rounding could leave the ray in the same cell for ever.
                // The bound keeps an infinite or huge value out of the cast.
                r.sample = std::max(r.sample + 1,
                                    next < 9e18 ? static_cast<long long>(next) : r.sample + 1);
            }
            if (taken == 0) {
                r.state = ray::miss;
            } else {
                batch.push_back(n);
                runs.push_back(taken);
            }
        }
        if (batch.empty()) {
            break;
        }
        run_batch();
        going.clear();
        std::size_t q = 0;
        for (std::size_t m = 0; m < batch.size(); ++m) {
            ray &r = rays[batch[m]];
            const std::size_t first = q;
            // Written with a negation so that NaN is passed over as outside.
            while (q < first + runs[m] && !(lambda[q] < s.threshold)) {
                ++q;
            }
            if (q == first + runs[m]) {
                going.push_back(batch[m]);
                continue;
            }
            const long long inside = samples[q];
            // Jumps over the points past the crossing, so that q stands at the next ray's first
            // point.
            q = first + runs[m];
            // Already inside at its first step, the ray has no outside point to bracket with: it
            // sees the solid cut open by the box, or the eye is within the solid.
            if (inside == 0) {
                r.state = ray::cap;
                r.high = r.start;
            } else {
                r.state = ray::refining;
                // The step before was found outside or lies in a skipped cell, which counts as
                // outside.
                r.low = r.start + static_cast<double>(inside - 1) * r.step;
                r.high = r.start + static_cast<double>(inside) * r.step;
            }
        }
    }

    // The crossing, halved between the last step outside and the first inside.
    std::vector<std::size_t> refining;
    for (std::size_t n = 0; n < count; ++n) {
        if (rays[n].state == ray::refining) {
            refining.push_back(n);
        }
    }
    for (int round = 0; round < bisections && !refining.empty(); ++round) {
        pa.clear(), pb.clear(), pc.clear();
        for (const std::size_t n : refining) {
            add_point(at(rays[n], rays[n].low + (rays[n].high - rays[n].low) / 2.0));
        }
        run_batch();
        // One midpoint a ray, so lambda[q] answers for refining[q]. An inside midpoint becomes
        // high and any other becomes low, which keeps the crossing between them; the midpoint must
        // be computed just as it was for the batch.
        for (std::size_t q = 0; q < refining.size(); ++q) {
            ray &r = rays[refining[q]];
            (lambda[q] < s.threshold ? r.high : r.low) = r.low + (r.high - r.low) / 2.0;
        }
    }

    // The normals: the field's gradient by central differences a step wide (one-sided at the
    // box's faces), six points a ray in one batch; a cap's is its face's.
    pa.clear(), pb.clear(), pc.clear();
    vector3 h{};
    for (int axis = 0; axis < 3; ++axis) {
        h[axis] = (high_[axis] - low_[axis]) / s.steps;
    }
    std::vector<vector3> spans;
    for (const std::size_t n : refining) {
        const vector3 p = at(rays[n], rays[n].high);
        vector3 span{};
        for (int axis = 0; axis < 3; ++axis) {
            vector3 minus = p, plus = p;
            // Clamped to the box, so the span is measured rather than taken as 2h. With h = 0.01
            // and p 0.004 above the lower face, the points lie 0.014 apart.
            minus[axis] = std::fmax(p[axis] - h[axis], low_[axis]);
            plus[axis] = std::fmin(p[axis] + h[axis], high_[axis]);
            span[axis] = plus[axis] - minus[axis];
            add_point(minus);
            add_point(plus);
        }
        spans.push_back(span);
    }
    // Without a crossing in the row there is nothing to ask, and no empty batch is counted.
    if (!refining.empty()) {
        run_batch();
    }
    for (std::size_t q = 0; q < refining.size(); ++q) {
        ray &r = rays[refining[q]];
        for (int axis = 0; axis < 3; ++axis) {
            // The batch holds minus and plus for a, b and c in turn: ray 2 on axis b reads entries
            // 14 and 15. The field is lower inside the solid, so the gradient points out of it.
            r.normal[axis] =
                (lambda[6 * q + 2 * axis + 1] - lambda[6 * q + 2 * axis]) / spans[q][axis];
        }
        r.state = ray::hit;
    }

    // The light, in linear light, each pixel the mean of its rays.
    vector3 surface{}, background{};
    for (int channel = 0; channel < 3; ++channel) {
        surface[channel] = linear_light(s.surface[channel]);
        background[channel] = linear_light(s.background[channel]);
    }
    for (int column = 0; column < s.width; ++column) {
        vector3 sum{};
        for (int sub = 0; sub < k * k; ++sub) {
            ray &r = rays[static_cast<std::size_t>(column) * k * k + sub];
            const vector3 toward_eye = {-r.direction[0], -r.direction[1], -r.direction[2]};
            if (r.state == ray::cap) {
                // The normal of the entry face, turned against the ray: a ray going up in a
                // entered by the lower face, whose normal is -1 in a.
                r.normal = {};
                if (r.entry_axis >= 0) {
                    r.normal[r.entry_axis] = r.direction[r.entry_axis] > 0.0 ? -1.0 : 1.0;
                } else {
                    r.normal = toward_eye;
                }
            }
            if (r.state == ray::miss) {
                for (int channel = 0; channel < 3; ++channel) {
                    sum[channel] += background[channel];
                }
                continue;
            }
            // A flat or NaN gradient has no direction, so the surface is taken to face the eye.
            if (!normalise(r.normal)) {
                r.normal = toward_eye;
            }
            const double lit = dot(r.normal, light_);
            double shine = 0.0;
            // A surface turned away from the light gets no highlight, only the ambient term.
            if (lit > 0.0) {
                vector3 halfway = {light_[0] + toward_eye[0], light_[1] + toward_eye[1],
                                   light_[2] + toward_eye[2]};
                // Fails when the light lies exactly opposite the direction to the eye and the sum
                // is zero; shine then stays 0.
                if (normalise(halfway)) {
                    shine = power(std::fmax(dot(r.normal, halfway), 0.0), s.shininess);
                }
            }
            const double shade = s.ambient + s.diffuse * std::fmax(lit, 0.0);
            for (int channel = 0; channel < 3; ++channel) {
                // The highlight is added equally to all channels, so it has the light's white and
                // not the surface's colour.
                sum[channel] += surface[channel] * shade + s.specular * shine;
            }
        }
        for (int channel = 0; channel < 3; ++channel) {
            // The mean is taken before the sRGB encoding, since averaging encoded values would
            // darken edges between light and dark.
            rgb[3 * column + channel] = srgb_value(sum[channel] / (k * k));
        }
    }
    return asked;
}
