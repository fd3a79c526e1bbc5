// Meshing a streamed volume: a 256^3 field with a rough surface (a ball with ripples), slice by
// slice, into a sink that only counts and into the binary PLY and STL writers, for the figures of
// meshes of large volumes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "space/mesh_writers.h"
#include "space/surface_mesher.h"

namespace {

constexpr int side = 256;

struct counting_sink : mesh_sink {
    std::uint64_t vertices = 0, triangles = 0;
    void add_vertex(const mesh_vertex &) override { ++vertices; }
    void add_triangle(const std::array<std::uint32_t, 3> &,
                      const std::array<space_point, 3> &) override {
        ++triangles;
    }
};

volume_grid grid() {
    return {even_rates(2, 4, side), even_rates(4, 2, side), even_rates(2, 4, side)};
}

// The slice at c[k]: the distance from the centre, rippled, against the radius.
void fill_slice(const volume_grid &g, int k, std::vector<double> &slice) {
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const double a = g.a[i] - 3, b = g.b[j] - 3, c = g.c[k] - 3;
            slice[static_cast<std::size_t>(j) * side + i] =
                std::sqrt(a * a + b * b + c * c) - 0.8 +
                0.08 * std::sin(17 * a) * std::cos(13 * b) * std::sin(11 * c);
        }
    }
}

// The volume's slices, made once: the benchmark measures the mesher, not the field.
const std::vector<double> &volume() {
    static const std::vector<double> values = [] {
        const volume_grid g = grid();
        std::vector<double> all(static_cast<std::size_t>(side) * side * side), slice(side * side);
        for (int k = 0; k < side; ++k) {
            fill_slice(g, k, slice);
            std::copy(slice.begin(), slice.end(),
                      all.begin() + static_cast<std::ptrdiff_t>(k) * side * side);
        }
        return all;
    }();
    return values;
}

template <typename Sink>
std::uint64_t mesh(Sink &sink) {
    surface_mesher mesher(grid(), 0.0, sink);
    mesher.add_slices(volume().data(), side);
    mesher.finish();
    return mesher.triangle_count();
}

void BM_mesh_counted(benchmark::State &state) {
    volume();
    std::uint64_t triangles = 0;
    for (auto _ : state) {
        counting_sink sink;
        triangles = mesh(sink);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_mesh_ply(benchmark::State &state) {
    for (auto _ : state) {
        ply_writer writer;
        mesh(writer);
        std::FILE *out = std::tmpfile();
        benchmark::DoNotOptimize(writer.finish(out));
        std::fclose(out);
    }
}

void BM_mesh_stl(benchmark::State &state) {
    for (auto _ : state) {
        stl_writer writer;
        mesh(writer);
        std::FILE *out = std::tmpfile();
        benchmark::DoNotOptimize(writer.finish(out));
        std::fclose(out);
    }
}

}  // namespace

BENCHMARK(BM_mesh_counted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_mesh_ply)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_mesh_stl)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
