// Marching tetrahedra over a streamed volume, with caps where the solid meets the grid's faces.
#include "space/surface_mesher.h"

#include <array>
#include <cassert>
#include <cmath>
#include <utility>

namespace {

constexpr std::uint32_t no_vertex = 0xffffffffu;
// How near a crossing may come to a node, as a share of its edge: never onto it, so that no two
// vertices coincide and no triangle is degenerate where a value equals the threshold or is
// infinite. A thousandth of a cell is far below the interpolation's own error.
constexpr double least_share = 1.0 / 1024.0;

// A corner of a cube is a mask: bit 0 one column on, bit 1 one row on, bit 2 one slice on. An edge
// of the tetrahedra joins a corner to one whose mask holds its own, so its lower corner and the
// mask of the steps between them name it.
using edge = std::array<int, 2>;

struct integer_point {
    int x, y, z;
};

// Twice a corner's position, and the sum of an edge's corners (twice its midpoint), in the cube.
integer_point twice_corner(int mask) {
    return {2 * (mask & 1), (mask >> 1 & 1) * 2, (mask >> 2 & 1) * 2};
}
integer_point edge_point(const edge &e) {
    return {(e[0] & 1) + (e[1] & 1), (e[0] >> 1 & 1) + (e[1] >> 1 & 1),
            (e[0] >> 2 & 1) + (e[1] >> 2 & 1)};
}
integer_point minus(integer_point p, integer_point q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
// The triple product (q - p) x (r - p) . (s - p): the side of the plane pqr that s is on.
int side_of(integer_point p, integer_point q, integer_point r, integer_point s) {
    const integer_point u = minus(q, p), v = minus(r, p), w = minus(s, p);
    return (u.y * v.z - u.z * v.y) * w.x + (u.z * v.x - u.x * v.z) * w.y +
           (u.x * v.y - u.y * v.x) * w.z;
}
edge edge_of(int first, int second) {
    return (first & second) == first ? edge{first, second} : edge{second, first};
}

// The surface in one tetrahedron for one set of corners inside: nothing, a triangle, or a quad
// whose four edges go round it; both counter-clockwise seen from outside.
struct tetra_case {
    int count = 0;
    std::array<edge, 4> edges{};
};

// The six tetrahedra of a cube: from corner 0 one step along each axis in turn, to corner 7.
struct tetra_tables {
    std::array<std::array<int, 4>, 6> corners{};
    std::array<std::array<tetra_case, 16>, 6> cases{};
};

tetra_tables make_tetra_tables() {
    tetra_tables t;
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int n = 0; n < 6; ++n) {
        const int first = 1 << orders[n][0];
        t.corners[n] = {0, first, first | 1 << orders[n][1], 7};
        for (int pattern = 1; pattern < 15; ++pattern) {
            int in[4], out[4], ins = 0, outs = 0;
            for (int q = 0; q < 4; ++q) {
                (pattern >> q & 1 ? in[ins++] : out[outs++]) = t.corners[n][q];
            }
            tetra_case &c = t.cases[n][pattern];
            if (ins == 1 || outs == 1) {
                // One corner apart: the triangle across its three edges, facing away from the
                // inside.
                const int lone = ins == 1 ? in[0] : out[0];
                const int *others = ins == 1 ? out : in;
                c.count = 3;
                for (int q = 0; q < 3; ++q) {
                    c.edges[q] = edge_of(lone, others[q]);
                }
                const int side = side_of(edge_point(c.edges[0]), edge_point(c.edges[1]),
                                         edge_point(c.edges[2]), twice_corner(lone));
                if ((ins == 1) == (side > 0)) {
                    std::swap(c.edges[1], c.edges[2]);
                }
            } else {
                c.count = 4;
                c.edges = {edge_of(in[0], out[0]), edge_of(in[0], out[1]), edge_of(in[1], out[1]),
                           edge_of(in[1], out[0])};
                const integer_point a = twice_corner(in[0]), b = twice_corner(in[1]);
                const integer_point inner = {a.x + b.x, a.y + b.y, a.z + b.z};
                const auto twice = [](integer_point p) {
                    return integer_point{2 * p.x, 2 * p.y, 2 * p.z};
                };
                if (side_of(twice(edge_point(c.edges[0])), twice(edge_point(c.edges[1])),
                            twice(edge_point(c.edges[2])), inner) > 0) {
                    std::swap(c.edges[1], c.edges[3]);
                }
            }
        }
    }
    return t;
}

const tetra_tables &tetra() {
    static const tetra_tables tables = make_tetra_tables();
    return tables;
}

// A cap's polygon on one triangle of a cube's face on the grid's boundary: the part of the
// triangle inside the solid, its corners and crossings in order, counter-clockwise seen from
// outside the grid.
struct cap_item {
    int corner;  // a corner's mask, or -1 for an edge's crossing
    edge crossing;
};
struct cap_case {
    int count = 0;
    std::array<cap_item, 4> items{};
};
struct cap_tables {
    // [axis][side][triangle]: the face's two triangles, as the tetrahedra cut it.
    std::array<std::array<std::array<std::array<int, 3>, 2>, 2>, 3> triangles{};
    std::array<std::array<std::array<std::array<cap_case, 8>, 2>, 2>, 3> cases{};
};

cap_tables make_cap_tables() {
    cap_tables t;
    for (int axis = 0; axis < 3; ++axis) {
        const int y = axis == 0 ? 1 : 0, z = axis == 2 ? 1 : 2;
        for (int side = 0; side < 2; ++side) {
            const int base = side << axis, top = base | 1 << y | 1 << z;
            t.triangles[axis][side] = {{{base, base | 1 << y, top}, {base, base | 1 << z, top}}};
            for (int n = 0; n < 2; ++n) {
                const std::array<int, 3> &corner = t.triangles[axis][side][n];
                integer_point outward = twice_corner(corner[0]);
                (axis == 0 ? outward.x : axis == 1 ? outward.y : outward.z) += side ? 1 : -1;
                const bool reverse = side_of(twice_corner(corner[0]), twice_corner(corner[1]),
                                             twice_corner(corner[2]), outward) < 0;
                for (int pattern = 1; pattern < 8; ++pattern) {
                    cap_case &c = t.cases[axis][side][n][pattern];
                    for (int q = 0; q < 3; ++q) {
                        const int next = (q + 1) % 3;
                        if (pattern >> q & 1) {
                            c.items[c.count++] = {corner[q], {}};
                        }
                        if ((pattern >> q & 1) != (pattern >> next & 1)) {
                            c.items[c.count++] = {-1, edge_of(corner[q], corner[next])};
                        }
                    }
                    if (reverse) {
                        std::swap(c.items[1], c.items[c.count - 1]);
                    }
                }
            }
        }
    }
    return t;
}

const cap_tables &caps() {
    static const cap_tables tables = make_cap_tables();
    return tables;
}

bool finite(const space_point &p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// p scaled to unit length, or false where its length is zero or not finite.
bool normalise(space_point &p) {
    const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (!(length > 0.0) || !std::isfinite(length)) {
        return false;
    }
    p = {p[0] / length, p[1] / length, p[2] / length};
    return true;
}

double square_distance(const space_point &p, const space_point &q) {
    const double x = p[0] - q[0], y = p[1] - q[1], z = p[2] - q[2];
    return x * x + y * y + z * z;
}

// One axis's derivative at node i of n: central differences, one-sided at the ends.
template <typename Value>
double derivative(const std::vector<double> &rates, int i, Value value) {
    const int n = static_cast<int>(rates.size());
    const int low = i == 0 ? 0 : i - 1, high = i == n - 1 ? n - 1 : i + 1;
    return (value(high) - value(low)) / (rates[high] - rates[low]);
}

}  // namespace

surface_mesher::surface_mesher(volume_grid grid, double threshold, mesh_sink &sink)
    : grid_(std::move(grid)), threshold_(threshold), sink_(sink) {
    assert(grid_problem(grid_).empty() && "the mesher's grid must be checked first");
    columns_ = grid_.columns();
    rows_ = grid_.rows();
    slices_ = grid_.slices();
    plane_size_ = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    const int decreasing =
        (grid_.a[1] < grid_.a[0]) + (grid_.b[1] < grid_.b[0]) + (grid_.c[1] < grid_.c[0]);
    keeps_orientation_ = decreasing % 2 == 0;
    for (int n = 0; n < 4; ++n) {
        ring_[n].resize(plane_size_);
        ring_inside_[n].resize(plane_size_);
    }
    for (int n = 0; n < 2; ++n) {
        plane_edges_[n].assign(plane_size_ * 3, no_vertex);
        corners_[n].assign(plane_size_, no_vertex);
    }
    rising_edges_.assign(plane_size_ * 4, no_vertex);
}

void surface_mesher::add_slices(const double *values, int count) {
    for (int n = 0; n < count; ++n) {
        take_slice(values + static_cast<std::size_t>(n) * plane_size_);
    }
}

void surface_mesher::add_slices(const float *values, int count) {
    std::vector<double> slice(plane_size_);
    for (int n = 0; n < count; ++n) {
        const float *from = values + static_cast<std::size_t>(n) * plane_size_;
        for (std::size_t i = 0; i < plane_size_; ++i) {
            slice[i] = from[i];
        }
        take_slice(slice.data());
    }
}

void surface_mesher::take_slice(const double *values) {
    assert(slices_taken_ < slices_ && "more slices than the grid has");
    std::vector<double> &slot = ring_[slices_taken_ % 4];
    slot.assign(values, values + plane_size_);
    std::vector<unsigned char> &flags = ring_inside_[slices_taken_ % 4];
    for (std::size_t n = 0; n < plane_size_; ++n) {
        flags[n] = values[n] < threshold_;
    }
    ++slices_taken_;
    if (slices_taken_ >= 3 && error_.empty()) {
        mesh_layer(slices_taken_ - 3);
    }
}

void surface_mesher::finish() {
    assert(slices_taken_ == slices_ && "the mesher finished before its last slice");
    if (!error_.empty()) {
        return;
    }
    mesh_layer(slices_ - 2);
    if (error_.empty()) {
        release_vertices(previous_);
    }
}

double surface_mesher::value(int column, int row, int slice) const {
    return ring_[slice % 4][static_cast<std::size_t>(row) * columns_ + column];
}

bool surface_mesher::inside(int column, int row, int slice) const {
    return ring_inside_[slice % 4][static_cast<std::size_t>(row) * columns_ + column] != 0;
}

space_point surface_mesher::gradient(int column, int row, int slice) const {
    return {derivative(grid_.a, column, [&](int i) { return value(i, row, slice); }),
            derivative(grid_.b, row, [&](int j) { return value(column, j, slice); }),
            derivative(grid_.c, slice, [&](int k) { return value(column, row, k); })};
}

// The layer of cubes between slices `layer` and `layer + 1`, with slices layer - 1 to layer + 2
// (those the grid has) in the ring: the gradients of both planes need their neighbours.
void surface_mesher::mesh_layer(int layer) {
    current_first_ = next_vertex_;
    if (layer == 0) {
        make_plane_vertices(0);
    }
    make_rising_vertices(layer);
    std::vector<std::uint32_t> &upper_edges = plane_edges_[1 - lower_plane_];
    std::vector<std::uint32_t> &upper_corners = corners_[1 - lower_plane_];
    if (layer > 0) {
        std::fill(upper_edges.begin(), upper_edges.end(), no_vertex);
        std::fill(upper_corners.begin(), upper_corners.end(), no_vertex);
    }
    make_plane_vertices(layer + 1);
    if (!error_.empty()) {
        return;
    }
    for (int row = 0; row + 1 < rows_; ++row) {
        for (int column = 0; column + 1 < columns_; ++column) {
            mesh_cube(column, row, layer);
        }
    }
    release_vertices(previous_);
    previous_ = std::move(current_);
    current_.clear();
    previous_first_ = current_first_;
    lower_plane_ = 1 - lower_plane_;
}

// The crossings on the edges within a plane and the caps' corners on it, node by node, into the
// plane's slot: the layer's lower one for slice 0, else its upper one.
void surface_mesher::make_plane_vertices(int slice) {
    const int slot = slice == 0 ? lower_plane_ : 1 - lower_plane_;
    const bool cap_plane = slice == 0 || slice == slices_ - 1;
    for (int row = 0; row < rows_ && error_.empty(); ++row) {
        for (int column = 0; column < columns_; ++column) {
            const std::size_t node = static_cast<std::size_t>(row) * columns_ + column;
            const bool in = inside(column, row, slice);
            for (int direction = 1; direction <= 3; ++direction) {
                const int to_column = column + (direction & 1), to_row = row + (direction >> 1);
                if (to_column < columns_ && to_row < rows_ &&
                    in != inside(to_column, to_row, slice)) {
                    plane_edges_[slot][node * 3 + direction - 1] =
                        add_crossing(column, row, slice, direction);
                }
            }
            const bool on_face =
                cap_plane || column == 0 || column == columns_ - 1 || row == 0 || row == rows_ - 1;
            if (on_face && inside(column, row, slice)) {
                corners_[slot][node] = add_cap_corner(column, row, slice);
            }
        }
    }
}

void surface_mesher::make_rising_vertices(int slice) {
    for (int row = 0; row < rows_ && error_.empty(); ++row) {
        for (int column = 0; column < columns_; ++column) {
            const std::size_t node = static_cast<std::size_t>(row) * columns_ + column;
            const bool in = inside(column, row, slice);
            for (int direction = 4; direction <= 7; ++direction) {
                const int to_column = column + (direction & 1), to_row = row + (direction >> 1 & 1);
                rising_edges_[node * 4 + direction - 4] =
                    to_column < columns_ && to_row < rows_ &&
                            in != inside(to_column, to_row, slice + 1)
                        ? add_crossing(column, row, slice, direction)
                        : no_vertex;
            }
        }
    }
}

// The vertex where the edge from a node, `direction` its mask of steps, crosses the threshold:
// one of its ends lies inside the solid and the other not.
std::uint32_t surface_mesher::add_crossing(int column, int row, int slice, int direction) {
    const int to_column = column + (direction & 1), to_row = row + (direction >> 1 & 1),
              to_slice = slice + (direction >> 2 & 1);
    const bool lower_inside = inside(column, row, slice);
    int in[3] = {column, row, slice}, out[3] = {to_column, to_row, to_slice};
    if (!lower_inside) {
        std::swap(in, out);
    }
    const double inner = value(in[0], in[1], in[2]), outer = value(out[0], out[1], out[2]);
    // The share of the way from the inner node to the outer one: NaN beyond, or an infinite
    // inner value, puts it half way.
    double share = std::isnan(outer) ? 0.5 : (threshold_ - inner) / (outer - inner);
    if (std::isnan(share)) {
        share = 0.5;
    }
    share = std::fmin(std::fmax(share, least_share), 1.0 - least_share);
    const space_point p = grid_.point(in[0], in[1], in[2]), q = grid_.point(out[0], out[1], out[2]);
    held_vertex v{};
    for (int axis = 0; axis < 3; ++axis) {
        v.vertex.position[axis] = p[axis] + share * (q[axis] - p[axis]);
        v.edge_direction[axis] = q[axis] - p[axis];
    }
    normalise(v.edge_direction);
    v.vertex.inner_lambda = inner;
    const space_point inner_gradient = gradient(in[0], in[1], in[2]);
    const space_point outer_gradient = gradient(out[0], out[1], out[2]);
    // Beside NaN the gradient says nothing of where the solid ends: the faces decide there.
    space_point normal{};
    if (finite(inner_gradient) && finite(outer_gradient)) {
        for (int axis = 0; axis < 3; ++axis) {
            normal[axis] = (1.0 - share) * inner_gradient[axis] + share * outer_gradient[axis];
        }
    }
    v.from_faces = !normalise(normal);
    v.vertex.normal = normal;
    return new_vertex(v);
}

// A node inside the solid on the grid's boundary: a corner of the caps, its normal the mean of
// the outward normals of the faces it is on.
std::uint32_t surface_mesher::add_cap_corner(int column, int row, int slice) {
    const int index[3] = {column, row, slice}, last[3] = {columns_ - 1, rows_ - 1, slices_ - 1};
    const std::vector<double> *rates[3] = {&grid_.a, &grid_.b, &grid_.c};
    held_vertex v{};
    v.vertex.position = grid_.point(column, row, slice);
    v.vertex.inner_lambda = value(column, row, slice);
    for (int axis = 0; axis < 3; ++axis) {
        const double forward = (*rates[axis])[1] > (*rates[axis])[0] ? 1.0 : -1.0;
        v.vertex.normal[axis] = index[axis] == 0            ? -forward
                                : index[axis] == last[axis] ? forward
                                                            : 0.0;
    }
    normalise(v.vertex.normal);
    return new_vertex(v);
}

std::uint32_t surface_mesher::new_vertex(const held_vertex &vertex) {
    if (next_vertex_ == no_vertex) {
        error_ = "the surface has more vertices than a mesh's 32-bit indices can name";
        return no_vertex;
    }
    current_.push_back(vertex);
    return static_cast<std::uint32_t>(next_vertex_++);
}

surface_mesher::held_vertex &surface_mesher::held(std::uint32_t index) {
    if (index >= current_first_) {
        return current_[index - current_first_];
    }
    assert(index >= previous_first_ && "a triangle names a vertex already written");
    return previous_[index - previous_first_];
}

std::uint32_t surface_mesher::edge_vertex(int column, int row, int low_corner,
                                          int high_corner) const {
    const int direction = low_corner ^ high_corner;
    const std::size_t node = static_cast<std::size_t>(row + (low_corner >> 1 & 1)) * columns_ +
                             static_cast<std::size_t>(column + (low_corner & 1));
    if (direction & 4) {
        return rising_edges_[node * 4 + direction - 4];
    }
    const int slot = low_corner & 4 ? 1 - lower_plane_ : lower_plane_;
    return plane_edges_[slot][node * 3 + direction - 1];
}

std::uint32_t surface_mesher::corner_vertex(int column, int row, int corner) const {
    const std::size_t node = static_cast<std::size_t>(row + (corner >> 1 & 1)) * columns_ +
                             static_cast<std::size_t>(column + (corner & 1));
    return corners_[corner & 4 ? 1 - lower_plane_ : lower_plane_][node];
}

void surface_mesher::emit_triangle(std::uint32_t first, std::uint32_t second, std::uint32_t third) {
    if (!keeps_orientation_) {
        std::swap(second, third);
    }
    held_vertex *v[3] = {&held(first), &held(second), &held(third)};
    const std::array<space_point, 3> positions = {v[0]->vertex.position, v[1]->vertex.position,
                                                  v[2]->vertex.position};
    space_point u{}, w{};
    for (int axis = 0; axis < 3; ++axis) {
        u[axis] = positions[1][axis] - positions[0][axis];
        w[axis] = positions[2][axis] - positions[0][axis];
    }
    const space_point cross = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                               u[0] * w[1] - u[1] * w[0]};
    for (held_vertex *each : v) {
        if (each->from_faces) {
            for (int axis = 0; axis < 3; ++axis) {
                each->face_sum[axis] += cross[axis];
            }
        }
    }
    sink_.add_triangle({first, second, third}, positions);
    ++triangles_;
}

void surface_mesher::mesh_cube(int column, int row, int layer) {
    int inside_corners = 0;
    for (int corner = 0; corner < 8; ++corner) {
        if (inside(column + (corner & 1), row + (corner >> 1 & 1), layer + (corner >> 2 & 1))) {
            inside_corners |= 1 << corner;
        }
    }
    if (inside_corners == 0) {
        return;
    }
    const tetra_tables &t = tetra();
    if (inside_corners != 0xff) {
        for (int n = 0; n < 6; ++n) {
            int pattern = 0;
            for (int q = 0; q < 4; ++q) {
                pattern |= (inside_corners >> t.corners[n][q] & 1) << q;
            }
            const tetra_case &c = t.cases[n][pattern];
            std::uint32_t v[4];
            for (int q = 0; q < c.count; ++q) {
                v[q] = edge_vertex(column, row, c.edges[q][0], c.edges[q][1]);
            }
            if (c.count == 3) {
                emit_triangle(v[0], v[1], v[2]);
            } else if (c.count == 4) {
                // The quad along its shorter diagonal.
                if (square_distance(held(v[0]).vertex.position, held(v[2]).vertex.position) <=
                    square_distance(held(v[1]).vertex.position, held(v[3]).vertex.position)) {
                    emit_triangle(v[0], v[1], v[2]);
                    emit_triangle(v[0], v[2], v[3]);
                } else {
                    emit_triangle(v[1], v[2], v[3]);
                    emit_triangle(v[1], v[3], v[0]);
                }
            }
        }
    }
    if (layer == 0) {
        cap_face(column, row, layer, 2, 0);
    }
    if (layer == slices_ - 2) {
        cap_face(column, row, layer, 2, 1);
    }
    if (column == 0) {
        cap_face(column, row, layer, 0, 0);
    }
    if (column == columns_ - 2) {
        cap_face(column, row, layer, 0, 1);
    }
    if (row == 0) {
        cap_face(column, row, layer, 1, 0);
    }
    if (row == rows_ - 2) {
        cap_face(column, row, layer, 1, 1);
    }
}

void surface_mesher::cap_face(int column, int row, int layer, int axis, int side) {
    const cap_tables &t = caps();
    for (int n = 0; n < 2; ++n) {
        const std::array<int, 3> &corner = t.triangles[axis][side][n];
        int pattern = 0;
        for (int q = 0; q < 3; ++q) {
            const int m = corner[q];
            pattern |= inside(column + (m & 1), row + (m >> 1 & 1), layer + (m >> 2 & 1)) << q;
        }
        const cap_case &c = t.cases[axis][side][n][pattern];
        std::uint32_t v[4];
        for (int q = 0; q < c.count; ++q) {
            const cap_item &item = c.items[q];
            v[q] = item.corner >= 0 ? corner_vertex(column, row, item.corner)
                                    : edge_vertex(column, row, item.crossing[0], item.crossing[1]);
        }
        for (int q = 2; q < c.count; ++q) {
            emit_triangle(v[0], v[q - 1], v[q]);
        }
    }
}

void surface_mesher::release_vertices(std::vector<held_vertex> &vertices) {
    for (held_vertex &v : vertices) {
        if (v.from_faces) {
            v.vertex.normal = v.face_sum;
            if (!normalise(v.vertex.normal)) {
                v.vertex.normal = v.edge_direction;
            }
        }
        sink_.add_vertex(v.vertex);
    }
    vertices.clear();
}
