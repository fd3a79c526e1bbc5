// Where a surface mesher's vertices and triangles go as they are made: a writer, a counter, a test.
#pragma once

#include <array>
#include <cstdint>

using space_point = std::array<double, 3>;

struct mesh_vertex {
    // Rates (a, b, c).
    space_point position;
    // Unit, pointing out of the solid.
    space_point normal;
    // The exponent on the solid's side of the vertex: at the inner end of the grid edge it lies
    // on, or at the node itself for a corner of a cap. What a colouring of the vertex shows.
    double inner_lambda;
};

class mesh_sink {
  public:
    virtual ~mesh_sink() = default;
    // Vertices come in the order of their indices 0, 1, 2, ...
    virtual void add_vertex(const mesh_vertex &vertex) = 0;
    // A triangle, counter-clockwise seen from outside the solid. It may come before its vertices
    // have, so it brings their positions along.
    virtual void add_triangle(const std::array<std::uint32_t, 3> &indices,
                              const std::array<space_point, 3> &positions) = 0;
};
