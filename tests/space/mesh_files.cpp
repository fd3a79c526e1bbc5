// Writes the mesh of a ball as sphere.ply, sphere-colour.ply and sphere.stl into a folder, and
// prints its vertex and triangle counts, for the reader of mesh_files_test.py.
#include <cstdio>
#include <vector>

#include "space/mesh_writers.h"
#include "space/surface_mesher.h"

namespace {

// A ball cut by the grid's top face, so that the files hold a cap too.
template <typename Writer>
bool write(Writer &writer, const char *folder, const char *name, unsigned long *counts) {
    const volume_grid grid = {even_rates(-1, 1, 31), even_rates(1, -1, 27),
                              even_rates(-1, 0.7, 25)};
    surface_mesher mesher(grid, 0.85, writer);
    std::vector<double> values;
    for (const double c : grid.c) {
        for (const double b : grid.b) {
            for (const double a : grid.a) {
                values.push_back(a * a + b * b + c * c);
            }
        }
    }
    mesher.add_slices(values.data(), grid.slices());
    mesher.finish();
    counts[0] = static_cast<unsigned long>(mesher.vertex_count());
    counts[1] = static_cast<unsigned long>(mesher.triangle_count());
    const std::string path = std::string(folder) + "/" + name;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && writer.finish(file);
    return file != nullptr && std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrova_space_mesh_files FOLDER\n");
        return 2;
    }
    unsigned long counts[2];
    ply_writer plain;
    ply_writer coloured([](const mesh_vertex &v) {
        return std::array<unsigned char, 3>{static_cast<unsigned char>(v.position[2] > 0 ? 255 : 0),
                                            128, 0};
    });
    stl_writer stl;
    if (!write(plain, argv[1], "sphere.ply", counts) ||
        !write(coloured, argv[1], "sphere-colour.ply", counts) ||
        !write(stl, argv[1], "sphere.stl", counts)) {
        std::fprintf(stderr, "kestrova_space_mesh_files: cannot write the meshes\n");
        return 1;
    }
    std::printf("%lu %lu\n", counts[0], counts[1]);
    return 0;
}
