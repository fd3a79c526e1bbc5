// The surface where a volume of exponents crosses a threshold, as a closed triangle mesh, made
// slice by slice as the volume streams in. docs/algorithm.md ("Surfaces as meshes") gives the
// method.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "space/mesh_sink.h"
#include "space/volume_grid.h"

// The solid is where lambda < threshold; NaN and the outside of the grid count as chaos, so the
// surface closes on the grid's faces. Each cube of the lattice is cut into six tetrahedra along
// its diagonal from lowest to highest corner, so neighbouring cubes cut their common face alike
// and no case is ambiguous. A vertex sits on a grid edge where the linear interpolant crosses the
// threshold, shared by every triangle around that edge; its normal is the field's gradient there.
// The mesher keeps four slices and the vertices of the last two layers of cubes: memory for a few
// slices whatever the volume's depth. Vertices and triangles go to the sink in an order fixed by
// the volume alone.
class surface_mesher {
  public:
    // `grid` must have no grid_problem.
    surface_mesher(volume_grid grid, double threshold, mesh_sink &sink);

    // The next `count` slices, in order of c, each rows() x columns() values as volume_grid lays
    // them out.
    void add_slices(const double *values, int count);
    void add_slices(const float *values, int count);
    // After the last slice: the last layer's triangles and the vertices still held.
    void finish();

    // Empty, or why the mesh stopped: more vertices than 32-bit indices can name. Then nothing
    // more went to the sink.
    const std::string &error() const { return error_; }
    std::uint64_t vertex_count() const { return next_vertex_; }
    std::uint64_t triangle_count() const { return triangles_; }

  private:
    struct held_vertex {
        mesh_vertex vertex;
        // For a vertex whose gradient is zero, or not finite at an end of its edge: the sum of its
        // triangles' normals, weighted by their areas, and the direction from its inner node to its
        // outer one.
        space_point face_sum;
        space_point edge_direction;
        bool from_faces;
    };

    void take_slice(const double *values);
    void mesh_layer(int layer);
    double value(int column, int row, int slice) const;
    bool inside(int column, int row, int slice) const;
    space_point gradient(int column, int row, int slice) const;
    void make_plane_vertices(int slice);
    void make_rising_vertices(int slice);
    std::uint32_t add_crossing(int column, int row, int slice, int direction);
    std::uint32_t add_cap_corner(int column, int row, int slice);
    std::uint32_t new_vertex(const held_vertex &vertex);
    held_vertex &held(std::uint32_t index);
    std::uint32_t edge_vertex(int column, int row, int low_corner, int high_corner) const;
    std::uint32_t corner_vertex(int column, int row, int corner) const;
    void emit_triangle(std::uint32_t first, std::uint32_t second, std::uint32_t third);
    void mesh_cube(int column, int row, int layer);
    void cap_face(int column, int row, int layer, int axis, int side);
    void release_vertices(std::vector<held_vertex> &vertices);

    volume_grid grid_;
    double threshold_;
    mesh_sink &sink_;
    std::string error_;
    int columns_;
    int rows_;
    int slices_;
    std::size_t plane_size_;
    // Whether the map from the lattice's indices to the rates keeps the orientation (an even
    // number of decreasing axes); if not, every triangle turns the other way.
    bool keeps_orientation_;
    // Four slices, slice s in ring_[s % 4], and which of their values lie inside the solid.
    std::vector<double> ring_[4];
    std::vector<unsigned char> ring_inside_[4];
    int slices_taken_ = 0;
    // Vertex indices of the grid edges, no_vertex where the threshold is not crossed: for the
    // edges within the layer's lower and upper planes (three directions each: a, b and their
    // diagonal), those rising from the lower plane (four: c and the three diagonals), and the
    // caps' corners on each plane.
    std::vector<std::uint32_t> plane_edges_[2];
    std::vector<std::uint32_t> rising_edges_;
    std::vector<std::uint32_t> corners_[2];
    int lower_plane_ = 0;
    // The vertices of the layer before (indices from previous_first_) and of this one, held until
    // every triangle around them is made.
    std::vector<held_vertex> previous_;
    std::vector<held_vertex> current_;
    std::uint64_t previous_first_ = 0;
    std::uint64_t current_first_ = 0;
    std::uint64_t next_vertex_ = 0;
    std::uint64_t triangles_ = 0;
};
