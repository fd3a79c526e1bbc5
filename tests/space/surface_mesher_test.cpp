// The mesher on surfaces known in closed form, on every case of one cube and of two cubes side by
// side, and on a volume fed in slabs of different sizes.
#include "space/surface_mesher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "space/mesh_writers.h"
#include "tests/space/collected_mesh.h"

namespace {

double length(const space_point &p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

struct sphere_case {
    const char *name;
    volume_grid grid;
};

// A sphere of radius 0.3 about (0.5, 0.5, 0.5), lambda its distance from the centre and the
// threshold the radius, on grids of about 0.03 a cell: increasing, with b decreasing (a turned
// lattice, whose triangles must turn back), and with uneven steps.
TEST(SurfaceMesher, SphereIsClosedWithItsAreaAndOutwardUnitNormals) {
    const std::vector<double> uneven = [] {
        std::vector<double> rates;
        for (int i = 0; i < 40; ++i) {
            rates.push_back(0.1 + 0.8 * (i + 0.3 * std::sin(i)) / 39.0);
        }
        rates.back() = 0.9;
        return rates;
    }();
    const sphere_case cases[] = {
        {"increasing",
         {even_rates(0.1, 0.9, 28), even_rates(0.1, 0.9, 29), even_rates(0.1, 0.9, 27)}},
        {"b decreasing",
         {even_rates(0.1, 0.9, 28), even_rates(0.9, 0.1, 29), even_rates(0.1, 0.9, 27)}},
        {"uneven", {uneven, even_rates(0.1, 0.9, 29), uneven}},
    };
    const double r = 0.3, centre = 0.5;
    for (const sphere_case &c : cases) {
        SCOPED_TRACE(c.name);
        const collected_mesh mesh =
            mesh_of(c.grid,
                    sample_grid(c.grid,
                                [&](double a, double b, double cc) {
                                    return length({a - centre, b - centre, cc - centre});
                                }),
                    r);
        EXPECT_EQ(mesh.closure_problem(), "");
        // An inscribed polyhedron whose vertices lie within the interpolation's O(h^2) of the
        // sphere and whose faces tilt from it by O(h / r): the area falls short by a share of
        // order (h / r)^2, h = 0.03, r = 0.3, which is about 1%. 2% leaves room and still
        // catches crossings put at the edges' midpoints (some 6% off) or a missing cap.
        const double area = 4.0 * std::numbers::pi * r * r;
        EXPECT_NEAR(mesh.area(), area, 0.02 * area);
        EXPECT_NEAR(mesh.volume(), 4.0 / 3.0 * std::numbers::pi * r * r * r, 0.03 * area * r / 3.0);
        for (const mesh_vertex &v : mesh.vertices) {
            const space_point out = {v.position[0] - centre, v.position[1] - centre,
                                     v.position[2] - centre};
            EXPECT_NEAR(length(v.normal), 1.0, 1e-12);
            EXPECT_GT(
                (out[0] * v.normal[0] + out[1] * v.normal[1] + out[2] * v.normal[2]) / length(out),
                0.99);
            EXPECT_NEAR(length(out), r, 0.002);
        }
    }
}

// The solid a + b / 2 < 0.93 in the unit box: a plane, cut by the box, closed by caps on five of
// the box's faces. Linear interpolation is exact for a linear field, so the area and the volume
// are the exact ones to rounding.
TEST(SurfaceMesher, PlaneCutByTheBoxIsClosedByCapsWithTheExactAreaAndVolume) {
    const volume_grid grids[] = {
        {even_rates(0, 1, 11), even_rates(0, 1, 6), even_rates(0, 1, 4)},
        {even_rates(0, 1, 11), even_rates(1, 0, 6), even_rates(1, 0, 4)},
        {even_rates(1, 0, 11), even_rates(1, 0, 6), even_rates(1, 0, 4)},
    };
    const space_point plane_normal = {1.0 / std::sqrt(1.25), 0.5 / std::sqrt(1.25), 0.0};
    for (const volume_grid &grid : grids) {
        const auto field = [](double a, double b, double) { return a + 0.5 * b - 0.93; };
        const collected_mesh mesh = mesh_of(grid, sample_grid(grid, field), 0.0);
        EXPECT_EQ(mesh.closure_problem(), "");
        // The slanted face, 1.118 by 1; the caps: the trapezoid (0.68) at both ends of c, the a = 0
        // face, and the strips 0.93 and 0.43 long on b = 0 and b = 1.
        EXPECT_NEAR(mesh.area(), std::sqrt(1.25) + 2 * 0.68 + 1.0 + 0.93 + 0.43, 1e-12);
        EXPECT_NEAR(mesh.volume(), 0.68, 1e-12);
        for (const mesh_vertex &v : mesh.vertices) {
            const space_point &p = v.position;
            if (std::fabs(field(p[0], p[1], p[2])) < 1e-12) {
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_NEAR(v.normal[axis], plane_normal[axis], 1e-12);
                }
            } else {
                // A corner of the caps: its normal leaves the box.
                EXPECT_GT((p[0] - 0.5) * v.normal[0] + (p[1] - 0.5) * v.normal[1] +
                              (p[2] - 0.5) * v.normal[2],
                          0.0);
            }
            EXPECT_NEAR(length(v.normal), 1.0, 1e-12);
        }
    }
}

// Every set of corners inside one cube, and every one of two cubes sharing a face (among them all
// the faces with two opposite corners inside, which marching cubes must resolve), with the outside
// now above the threshold, now NaN: each gives a closed solid facing outward, bounded by caps
// where it meets the grid's faces.
TEST(SurfaceMesher, EveryCaseOfOneCubeAndOfTwoCubesIsClosed) {
    struct sweep {
        volume_grid grid;
        int corners;
        double volume;
    };
    const sweep sweeps[] = {
        {{even_rates(0, 1, 2), even_rates(0, 1, 2), even_rates(0, 1, 2)}, 8, 1.0},
        {{even_rates(0, 2, 3), even_rates(0, 1, 2), even_rates(0, 1, 2)}, 12, 2.0},
        {{even_rates(0, 1, 2), even_rates(0, 1, 2), even_rates(0, 2, 3)}, 12, 2.0},
    };
    for (const sweep &s : sweeps) {
        for (int nan_outside = 0; nan_outside < 2; ++nan_outside) {
            for (int pattern = 0; pattern < 1 << s.corners; ++pattern) {
                std::vector<double> values(s.corners);
                for (int n = 0; n < s.corners; ++n) {
                    // Unequal values, so the crossings are not all at the edges' middles.
                    values[n] = pattern >> n & 1 ? -1.0 - 0.1 * n
                                : nan_outside    ? std::nan("")
                                                 : 0.5 + 0.2 * n;
                }
                const collected_mesh mesh = mesh_of(s.grid, values, 0.0);
                SCOPED_TRACE("corners " + std::to_string(s.corners) + ", pattern " +
                             std::to_string(pattern) + (nan_outside ? ", NaN outside" : ""));
                ASSERT_EQ(mesh.closure_problem(), "");
                if (pattern == 0) {
                    EXPECT_TRUE(mesh.triangles.empty());
                } else {
                    ASSERT_GT(mesh.volume(), 0.0);
                    EXPECT_LE(mesh.volume(), s.volume + 1e-12);
                }
                if (pattern == (1 << s.corners) - 1) {
                    EXPECT_NEAR(mesh.volume(), s.volume, 1e-12);
                }
                // Beside NaN a crossing's normal comes from the triangles around it.
                std::vector<space_point> around(mesh.vertices.size());
                for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
                    const auto &p = mesh.positions[t];
                    const space_point u = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
                    const space_point w = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
                    for (const std::uint32_t v : mesh.triangles[t]) {
                        around[v][0] += u[1] * w[2] - u[2] * w[1];
                        around[v][1] += u[2] * w[0] - u[0] * w[2];
                        around[v][2] += u[0] * w[1] - u[1] * w[0];
                    }
                }
                for (std::size_t n = 0; n < mesh.vertices.size(); ++n) {
                    const space_point &normal = mesh.vertices[n].normal;
                    ASSERT_NEAR(length(normal), 1.0, 1e-12);
                    const space_point &p = mesh.vertices[n].position;
                    const bool cap_corner = p[0] == std::floor(p[0]) && p[1] == std::floor(p[1]) &&
                                            p[2] == std::floor(p[2]);
                    if (nan_outside && !cap_corner) {
                        ASSERT_NEAR(normal[0] * around[n][0] + normal[1] * around[n][1] +
                                        normal[2] * around[n][2],
                                    length(around[n]), 1e-9 * length(around[n]))
                            << "vertex " << n;
                    }
                }
            }
        }
    }
}

std::vector<unsigned char> ply_bytes(const volume_grid &grid, const std::vector<double> &values,
                                     int slab) {
    ply_writer writer;
    surface_mesher mesher(grid, 0.0, writer);
    const std::size_t plane = grid.a.size() * grid.b.size();
    for (int k = 0; k < grid.slices(); k += slab) {
        mesher.add_slices(values.data() + plane * k, std::min(slab, grid.slices() - k));
    }
    mesher.finish();
    std::FILE *file = std::tmpfile();
    EXPECT_TRUE(writer.finish(file));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// A rough field with NaN, infinities and values on the threshold, its rows running downward in b
// as an image's do: the same file whatever slabs the slices come in.
TEST(SurfaceMesher, SlabsOfAnySizeGiveTheSameBytes) {
    const volume_grid grid = {even_rates(2.0, 4.0, 23), even_rates(4.0, 2.0, 19),
                              even_rates(3.0, 3.5, 17)};
    std::vector<double> values = sample_grid(grid, [](double a, double b, double c) {
        return std::sin(7 * a) * std::cos(5 * b) + std::sin(11 * c + a * b) - 0.2;
    });
    for (std::size_t n = 0; n < values.size(); n += 37) {
        values[n] = n % 3 == 0 ? std::nan("") : n % 3 == 1 ? -INFINITY : 0.0;
    }
    values[5] = INFINITY;
    const std::vector<unsigned char> whole = ply_bytes(grid, values, grid.slices());
    EXPECT_GT(whole.size(), 20000u);
    for (const int slab : {1, 2, 3, 5, 16}) {
        EXPECT_EQ(ply_bytes(grid, values, slab), whole) << "slabs of " << slab;
    }
    EXPECT_EQ(mesh_of(grid, values, 0.0).closure_problem(), "");
}

TEST(SurfaceMesher, FloatSlicesMeshAsTheirDoubles) {
    const volume_grid grid = {even_rates(0, 1, 9), even_rates(0, 1, 8), even_rates(0, 1, 7)};
    const std::vector<double> exact =
        sample_grid(grid, [](double a, double b, double c) { return a * a + b * b + c * c - 0.7; });
    const std::vector<float> narrow(exact.begin(), exact.end());
    const std::vector<double> widened(narrow.begin(), narrow.end());
    collected_mesh from_floats;
    surface_mesher mesher(grid, 0.0, from_floats);
    mesher.add_slices(narrow.data(), grid.slices());
    mesher.finish();
    const collected_mesh from_doubles = mesh_of(grid, widened, 0.0);
    ASSERT_EQ(from_floats.triangles, from_doubles.triangles);
    ASSERT_EQ(from_floats.vertices.size(), from_doubles.vertices.size());
    for (std::size_t n = 0; n < from_floats.vertices.size(); ++n) {
        EXPECT_EQ(from_floats.vertices[n].position, from_doubles.vertices[n].position);
    }
}

TEST(SurfaceMesher, GridProblems) {
    const std::vector<double> good = even_rates(0, 1, 3);
    struct bad {
        volume_grid grid;
        const char *problem;
    };
    const bad cases[] = {
        {{{0.5}, good, good}, "the a axis needs two rates or more"},
        {{good, {0.0, NAN, 1.0}, good}, "the b axis has a rate that is not a finite number"},
        {{good, good, {0.0, 0.5, 0.5}},
         "the c axis's rates neither strictly increase nor strictly decrease"},
        {{good, good, {0.0, 0.5, 0.2}},
         "the c axis's rates neither strictly increase nor strictly decrease"},
    };
    for (const bad &c : cases) {
        EXPECT_EQ(grid_problem(c.grid), c.problem);
    }
    EXPECT_EQ(grid_problem({good, even_rates(1, 0, 2), good}), "");
}

}  // namespace
