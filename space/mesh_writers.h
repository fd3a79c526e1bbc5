// Binary PLY and STL files of a mesh, written as a mesher makes it: the body goes to anonymous
// temporary files, so memory stays bounded whatever the mesh's size, and the destination gets
// the whole file, header first, only when the mesh is finished.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "space/mesh_sink.h"

// A temporary file in the system's temporary folder, which the system removes when it is closed or
// the process ends: a mesh's body needs room there as large as the file.
class spool_file {
  public:
    spool_file();
    ~spool_file();
    spool_file(const spool_file &) = delete;
    spool_file &operator=(const spool_file &) = delete;

    void write(const unsigned char *bytes, std::size_t size);
    // Copies everything written to `out`; false if reading or writing failed.
    bool copy_to(std::FILE *out);
    bool failed() const { return failed_; }

  private:
    std::FILE *file_;
    bool failed_ = false;
};

using vertex_colour = std::function<std::array<unsigned char, 3>(const mesh_vertex &)>;

// Binary little-endian PLY: each vertex's float x y z (the rates a b c) and nx ny nz, and uchar
// red green blue where a colour is given; each face a uchar count 3 and three uint32 indices.
class ply_writer : public mesh_sink {
  public:
    explicit ply_writer(vertex_colour colour = {});

    void add_vertex(const mesh_vertex &vertex) override;
    void add_triangle(const std::array<std::uint32_t, 3> &indices,
                      const std::array<space_point, 3> &positions) override;
    // Writes the whole file to `out` (which the caller flushes and closes). False, with error(),
    // if a temporary file or `out` failed; `out` may then hold part of the file, so it should be
    // a whole-or-nothing output such as kestrova-render's output_file, which then removes it.
    bool finish(std::FILE *out);
    const std::string &error() const { return error_; }

  private:
    vertex_colour colour_;
    spool_file vertices_;
    spool_file faces_;
    std::uint64_t vertex_count_ = 0;
    std::uint64_t face_count_ = 0;
    std::string error_;
};

// Binary STL: an 80-byte header, the triangle count, and per triangle its unit normal (from its
// corners' order, pointing outward) and corners as floats, and a zero attribute word.
class stl_writer : public mesh_sink {
  public:
    void add_vertex(const mesh_vertex &) override {}
    void add_triangle(const std::array<std::uint32_t, 3> &indices,
                      const std::array<space_point, 3> &positions) override;
    bool finish(std::FILE *out);
    const std::string &error() const { return error_; }

  private:
    spool_file triangles_;
    std::uint64_t triangle_count_ = 0;
    std::string error_;
};
