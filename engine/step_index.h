// A step function of a double, value_k between its k-th and (k+1)-th thresholds, found through a
// table over the bits of x instead of a search of all the thresholds: k is std::upper_bound's
// count of thresholds at most x, exactly.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class step_index {
  public:
    step_index() : step_index({}, {0}) {}

    // `thresholds`: ascending, no NaN; `values`: one more than them, each below 65535. Some 32
    // buckets a threshold (up to 131072 of them) leave few x in a bucket with one. The table
    // spans the thresholds from the 1/256th of them to the last 1/256th, so that a few far out
    // (0, ∞) do not spread it thin; those beyond share the end buckets.
    step_index(std::vector<double> thresholds, std::vector<std::uint16_t> values)
        : thresholds_(std::move(thresholds)), values_(std::move(values)) {
        assert(values_.size() == thresholds_.size() + 1);
        const std::size_t n = thresholds_.size();
        const std::size_t buckets = std::clamp<std::size_t>(std::bit_ceil(32 * n), 1, 131072);
        low_ = n == 0 ? 0 : key(thresholds_[n / 256]);
        const std::uint64_t high = n == 0 ? 0 : key(thresholds_[n - 1 - n / 256]);
        while (((high - low_) >> shift_) >= buckets) ++shift_;
        last_ = buckets - 1;
        start_.assign(buckets + 1, 0);
        for (const double t : thresholds_) ++start_[bucket(t) + 1];
        for (std::size_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
        // A bucket whose x all share a value holds it: most do, as most hold no threshold.
        bucket_value_.resize(buckets);
        for (std::size_t b = 0; b < buckets; ++b) {
            const auto first = values_.begin() + start_[b];
            const auto end = values_.begin() + start_[b + 1] + 1;
            bucket_value_[b] = std::all_of(first, end, [&](std::uint16_t v) { return v == *first; })
                                   ? *first
                                   : searched;
        }
    }

    // The number of thresholds at most x (all of them for a NaN, as upper_bound counts).
    std::size_t count_at_most(double x) const {
        return x != x ? thresholds_.size() : count_in(bucket(x), x);
    }

    // value_k for the count k of thresholds at most x.
    std::uint16_t value_at(double x) const {
        if (x != x) {
            return values_.back();
        }
        const std::size_t b = bucket(x);
        const std::uint16_t v = bucket_value_[b];
        return v != searched ? v : values_[count_in(b, x)];
    }

  private:
    static constexpr std::uint16_t searched = 65535;

    // The bits of x as an unsigned number in the order of the values, -0 taken as +0: a bucket
    // of a larger key holds no threshold below one of a smaller key.
    static std::uint64_t key(double x) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(x + 0.0);
        return bits >> 63 != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
    }

    std::size_t bucket(double x) const {
        const std::uint64_t k = key(x);
        if (k <= low_) return 0;
        const std::uint64_t b = (k - low_) >> shift_;
        return b < last_ ? static_cast<std::size_t>(b) : last_;
    }

    // The thresholds before bucket b and those of it at most x, halving the range by selects, not
    // branches.
    std::size_t count_in(std::size_t b, double x) const {
        const double *at = thresholds_.data() + start_[b];
        std::uint32_t left = start_[b + 1] - start_[b];
        while (left > 1) {
            const std::uint32_t half = left / 2;
            at = x < at[half] ? at : at + half;
            left -= half;
        }
        return static_cast<std::size_t>(at - thresholds_.data()) +
               (left == 1 && !(x < at[0]) ? 1 : 0);
    }

    std::vector<double> thresholds_;
    std::vector<std::uint16_t> values_;
    std::uint64_t low_ = 0;
    int shift_ = 0;
    std::size_t last_ = 0;
    std::vector<std::uint32_t> start_;  // start_[b]: the thresholds in the buckets before b
    std::vector<std::uint16_t> bucket_value_;
};
