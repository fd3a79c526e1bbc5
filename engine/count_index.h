// How many of a sorted array of doubles are at most a value, std::upper_bound's answer, found
// through a table over the values' bits instead of a search of the whole array.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class count_index {
  public:
    // `sorted`: ascending, no NaN. The table spans the values from the 1/256th of them to the
    // last 1/256th, so that a few far out (0, ∞) do not spread it thin; those beyond share the
    // end buckets.
    count_index() : count_index(std::vector<double>{}) {}
    explicit count_index(std::vector<double> sorted) : values_(std::move(sorted)) {
        const std::size_t n = values_.size();
        const std::size_t buckets = std::clamp<std::size_t>(std::bit_ceil(2 * n), 1, 65536);
        low_ = n == 0 ? 0 : key(values_[n / 256]);
        const std::uint64_t high = n == 0 ? 0 : key(values_[n - 1 - n / 256]);
        while (((high - low_) >> shift_) >= buckets) ++shift_;
        last_ = buckets - 1;
        start_.assign(buckets + 1, 0);
        for (const double v : values_) ++start_[bucket(v) + 1];
        for (std::size_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
    }

    // The number of values at most x (all of them for a NaN, as upper_bound counts).
    std::size_t count_at_most(double x) const {
        if (x != x) {
            return values_.size();
        }
        const std::size_t b = bucket(x);
        const double *at = values_.data() + start_[b];
        std::uint32_t left = start_[b + 1] - start_[b];
        // The bucket's values at most x, halving the range by selects, not branches.
        while (left > 1) {
            const std::uint32_t half = left / 2;
            at = x < at[half] ? at : at + half;
            left -= half;
        }
        return static_cast<std::size_t>(at - values_.data()) + (left == 1 && !(x < at[0]) ? 1 : 0);
    }

  private:
    // The bits of x as an unsigned number in the order of the values, -0 taken as +0: a bucket
    // of a larger key holds no value below one of a smaller key.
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

    std::vector<double> values_;
    std::uint64_t low_ = 0;
    int shift_ = 0;
    std::size_t last_ = 0;
    // start_[b]: the values in the buckets before b.
    std::vector<std::uint32_t> start_;
};
