// A mesh kept whole in memory as a mesher makes it, and what the tests ask of one: closed, facing
// outward, its area and volume.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "space/mesh_sink.h"
#include "space/volume_grid.h"

class collected_mesh : public mesh_sink {
  public:
    void add_vertex(const mesh_vertex &vertex) override { vertices.push_back(vertex); }
    void add_triangle(const std::array<std::uint32_t, 3> &indices,
                      const std::array<space_point, 3> &positions) override;

    // Empty, or what is wrong: a triangle naming a vertex that never came or positions unlike its
    // vertices', an edge not in exactly two triangles, or two triangles taking an edge the same way
    // (so the surface has a hole, a fold or faces turned inward).
    std::string closure_problem() const;
    double area() const;
    // By the divergence theorem: positive when the triangles face outward.
    double volume() const;

    std::vector<mesh_vertex> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::vector<std::array<space_point, 3>> positions;
};

// The field at every node of a grid, slice after slice, row after row.
std::vector<double> sample_grid(const volume_grid &grid,
                                const std::function<double(double, double, double)> &field);

// The mesh of a volume, fed to the mesher in slabs of `slab` slices.
collected_mesh mesh_of(const volume_grid &grid, const std::vector<double> &values, double threshold,
                       int slab = 1);
