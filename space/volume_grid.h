// The lattice a volume of exponents is sampled on: the rates of its columns, rows and slices.
#pragma once

#include <array>
#include <string>
#include <vector>

// A volume holds n_c x n_b x n_a values in C order: slice k (rate c[k]) is laid out as the 2-D
// image at that c, row j (rate b[j]) after row, column i (rate a[i]) after column. The rates are
// those the renders computed the values at, so a vertex sits where its exponents were taken.
struct volume_grid {
    std::vector<double> a;
    std::vector<double> b;
    std::vector<double> c;

    int columns() const { return static_cast<int>(a.size()); }
    int rows() const { return static_cast<int>(b.size()); }
    int slices() const { return static_cast<int>(c.size()); }
    std::array<double, 3> point(int column, int row, int slice) const {
        return {a[column], b[row], c[slice]};
    }
};

// Why a grid cannot be meshed, or empty: every axis needs two rates or more, all finite, strictly
// increasing or strictly decreasing, and a plane of at most 2^26 nodes (8192 x 8192), which the
// mesher keeps some 80 bytes a node of.
std::string grid_problem(const volume_grid &grid);

// The rates of n nodes from first to last, evenly spaced: first + (last - first) x i / (n - 1).
std::vector<double> even_rates(double first, double last, int n);
