// The writers' headers and their failures.
#include "space/mesh_writers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "space/surface_mesher.h"

namespace {

// Feeds a small ball to the mesh writers and checks the bytes or the error that come out. The
// ball's squared radius is 0.2, so it reaches about 0.447 from its centre at 0.5 and stays clear
// of the unit grid's faces. A writer first takes the mesh as a sink, and its finish then writes to
// the file.
void mesh_ball(mesh_sink &sink) {
    const volume_grid grid = {even_rates(0, 1, 6), even_rates(0, 1, 6), even_rates(0, 1, 6)};
    surface_mesher mesher(grid, 0.2, sink);
    std::vector<double> values;
    for (const double c : grid.c) {
        for (const double b : grid.b) {
            for (const double a : grid.a) {
                values.push_back((a - 0.5) * (a - 0.5) + (b - 0.5) * (b - 0.5) +
                                 (c - 0.5) * (c - 0.5));
            }
        }
    }
    mesher.add_slices(values.data(), grid.slices());
    mesher.finish();
    ASSERT_GT(mesher.triangle_count(), 0u);
}

std::string contents(std::FILE *file) {
    // The position after writing serves as the size, so this has to run before anything moves it.
    // The rewind also permits the switch from writing to reading on one stream.
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    return bytes;
}

TEST(MeshWriters, PlyHeaderCountsWhatFollows) {
    for (const bool coloured : {false, true}) {
        ply_writer writer(coloured ? vertex_colour([](const mesh_vertex &v) {
            return std::array<unsigned char, 3>{static_cast<unsigned char>(v.inner_lambda < 0.1), 2,
                                                3};
        })
                                   : vertex_colour());
        mesh_ball(writer);
        std::FILE *file = std::tmpfile();
        ASSERT_TRUE(writer.finish(file));
        const std::string bytes = contents(file);
        std::fclose(file);
        const std::size_t end = bytes.find("end_header\n");
        ASSERT_NE(end, std::string::npos);
        const std::string header = bytes.substr(0, end);
        unsigned long vertices = 0, faces = 0;
        ASSERT_EQ(std::sscanf(header.c_str() + header.find("element vertex"), "element vertex %lu",
                              &vertices),
                  1);
        ASSERT_EQ(
            std::sscanf(header.c_str() + header.find("element face"), "element face %lu", &faces),
            1);
        EXPECT_EQ(header.find("property uchar red") != std::string::npos, coloured);
        // 11 is the length of end_header and its newline. For 10 vertices and 16 faces the body is
        // 448 bytes plain, or 478 with three colour bytes a vertex.
        EXPECT_EQ(bytes.size() - end - 11, vertices * (coloured ? 27 : 24) + faces * 13);
    }
}

TEST(MeshWriters, AFailedWriteIsReported) {
    // Opening /dev/full succeeds, but writes to it fail with ENOSPC. As stdio buffers, the failure
    // may come as late as the flush, and finish is expected to report it before the fclose.
    std::FILE *full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    ply_writer ply;
    mesh_ball(ply);
    EXPECT_FALSE(ply.finish(full));
    EXPECT_EQ(ply.error(), "cannot write the mesh: No space left on device");
    stl_writer stl;
    mesh_ball(stl);
    EXPECT_FALSE(stl.finish(full));
    EXPECT_EQ(stl.error(), "cannot write the mesh: No space left on device");
    std::fclose(full);
}

}  // namespace
