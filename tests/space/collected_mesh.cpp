// The in-memory mesh of the tests and its checks.
#include "tests/space/collected_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "space/surface_mesher.h"

// Collects a mesh as a mesher emits it, then judges it. Triangles land in two parallel lists,
// vertex indices and corner positions, which must stay equally long since the closure check reads
// both at one index. mesh_of drives the whole path: slabs of samples go into a surface_mesher,
// whose output fills the mesh it returns. Area and volume work from the corner positions alone.
void collected_mesh::add_triangle(const std::array<std::uint32_t, 3> &indices,
                                  const std::array<space_point, 3> &corners) {
    triangles.push_back(indices);
    positions.push_back(corners);
}

std::string collected_mesh::closure_problem() const {
    // Counts directed edges: triangle 0, 1, 2 gives 0-1, 1-2 and 2-0. A neighbour facing the same
    // way takes the shared edge backwards, so a count of 2 means a doubled or flipped triangle.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (std::size_t n = 0; n < triangles.size(); ++n) {
        for (int q = 0; q < 3; ++q) {
            const std::uint32_t from = triangles[n][q], to = triangles[n][(q + 1) % 3];
            if (from >= vertices.size()) {
                return "a triangle names vertex " + std::to_string(from) + " of " +
                       std::to_string(vertices.size());
            }
            if (vertices[from].position != positions[n][q]) {
                return "a triangle's corner is not where its vertex is";
            }
            if (++directed[{from, to}] > 1) {
                return "two triangles take the edge " + std::to_string(from) + "-" +
                       std::to_string(to) + " the same way";
            }
        }
    }
    // With no direction used twice, finding the reverse of an edge shows that two triangles share
    // it. An empty mesh passes.
    for (const auto &[edge, uses] : directed) {
        if (directed.find({edge.second, edge.first}) == directed.end()) {
            return "the edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                   " is in one triangle only";
        }
    }
    return {};
}

namespace {

space_point cross(const std::array<space_point, 3> &p) {
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

}  // namespace

double collected_mesh::area() const {
    double sum = 0.0;
    for (const auto &p : positions) {
        const space_point c = cross(p);
        sum += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2.0;
    }
    return sum;
}

double collected_mesh::volume() const {
    double sum = 0.0;
    for (const auto &p : positions) {
        const space_point c = cross(p);
        // Signed volume of the tetrahedron from the origin to the triangle: corners (1,0,0),
        // (0,1,0), (0,0,1) give the cross product (1,1,1) and 1/6.
        sum += (c[0] * p[0][0] + c[1] * p[0][1] + c[2] * p[0][2]) / 6.0;
    }
    return sum;
}

std::vector<double> sample_grid(const volume_grid &grid,
                                const std::function<double(double, double, double)> &field) {
    std::vector<double> values;
    for (const double c : grid.c) {
        for (const double b : grid.b) {
            for (const double a : grid.a) {
                values.push_back(field(a, b, c));
            }
        }
    }
    return values;
}

collected_mesh mesh_of(const volume_grid &grid, const std::vector<double> &values, double threshold,
                       int slab) {
    collected_mesh mesh;
    surface_mesher mesher(grid, threshold, mesh);
    const std::size_t plane = grid.a.size() * grid.b.size();
    for (int k = 0; k < grid.slices(); k += slab) {
        // The last slab may be short: 7 slices in slabs of 3 go as 3, 3 and 1. slab must be at
        // least 1, or k would not advance.
        mesher.add_slices(values.data() + plane * k, std::min(slab, grid.slices() - k));
    }
    mesher.finish();
    return mesh;
}
