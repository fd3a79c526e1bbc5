// The point inspector's computation: the rates, the exponent, the orbit, the running exponent and
// the period of one pixel of a view, by the engine's own arithmetic.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/lyap_view.h"

// What one pixel's orbit shows. The exponent is the one its colour came from, bit for bit.
struct point_probe {
    // The most points of the orbit, and of the running exponent, that a probe keeps for a plot.
    static constexpr int max_orbit_points = 1024;
    static constexpr int max_running_points = 1024;
    // The period's search: the largest period tried, in passes of the sequence, and the
    // tolerance two points of the orbit must agree within.
    static constexpr int max_period_passes = 64;
    static constexpr double period_tolerance = 1e-9;

    double a = 0.0;
    double b = 0.0;
    // lambda as the pass stores it beside the slot, its slot 0 to 255 under the view's contrast.
    double lambda = 0.0;
    int slot = 0;
    // x after each of the first measured steps, x_1 to x_n for n up to max_orbit_points: the orbit
    // after the warm-up.
    std::vector<double> orbit;
    // The running exponent lambda_k after measured step k, the mean of the first k steps'
    // logarithms computed as the pass computes the whole one, at up to max_running_points steps k
    // spread over 1 to N; its last entry is lambda_N, which is lambda.
    std::vector<std::int32_t> running_steps;
    std::vector<double> running;
    // The orbit's period, in passes of the sequence (one pass is as many steps as the sequence
    // has letters), if it settles on one: the smallest q up to max_period_passes for which each of
    // the last q passes' points is within period_tolerance of the point q passes before it. None in
    // chaos, for an orbit that has not settled in N steps, or where fewer than 2q passes were
    // measured.
    std::optional<std::int32_t> period;
};

// The probe of the pixel (column, row) of a width x height image of the view as `workers` workers
// compute it: its rates are those the pass gives it (view_rates). The view's sequence and warm-up
// must be good ones, as for JFRACTAL::load_view.
point_probe probe_pixel(const lyap_view &view, int width, int height, int workers, int column,
                        int row);

// The probe at rates a and b of the view, as a pass computes a pixel at those rates.
point_probe probe_rates(const lyap_view &view, double a, double b);
