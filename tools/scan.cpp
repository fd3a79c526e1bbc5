// The scan's candidates, their score and the threads that render them.
#include "tools/scan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <tuple>

#include "engine/render_job.h"
#include "engine/sequence_text.h"

namespace {

// A pixel is near the edge of chaos when |lambda| is at most this, and two neighbours differ by
// an edge when their slots are this far apart or more (docs/algorithm.md).
constexpr double near_edge_exponent = 0.125;
constexpr int edge_slots = 32;

}  // namespace

// Each turn lists the word, repeats it out to max_length, drops the trailing Bs and turns the last
// A into a B. For max_length 3 this gives A, AAB, AB, ABB, B, which the sort by length makes A, B,
// AB, AAB, ABB.
std::vector<std::string> scan_patterns(int max_length) {
    // Duval's generation of the Lyndon words up to max_length, in alphabetical order.
    std::vector<std::string> words;
    // Without this a limit of 0 would still list A, which goes in before any length is looked at.
    if (max_length < 1) {
        return words;
    }
    std::string w = "A";
    while (!w.empty()) {
        words.push_back(w);
        const std::size_t m = w.size();
        while (w.size() < static_cast<std::size_t>(max_length)) {
            // The letter m places back, so that the word repeats itself: AB becomes ABABA for a
            // limit of 5.
            w.push_back(w[w.size() - m]);
        }
        // After the word B only Bs are left, so the word empties here and the outer loop ends.
        while (!w.empty() && w.back() == 'B') {
            w.pop_back();
        }
        if (!w.empty()) {
            w.back() = 'B';
        }
    }
    // The sort must be stable: it compares lengths alone and relies on words of one length staying
    // in alphabetical order.
    std::stable_sort(words.begin(), words.end(), [](const std::string &x, const std::string &y) {
        return x.size() < y.size();
    });
    return words;
}

std::int64_t scan_plan::candidate_count() const {
    return static_cast<std::int64_t>(sequences.size()) * grid * grid;
}

namespace {

// The end of tile `i` of `grid` along a side from low to high: the ends themselves exactly.
double tile_end(double low, double high, int i, int grid) {
    if (i == 0) return low;
    // low + (high - low) can round to something other than high. In between, tile 1 of 4 from 2 to
    // 4 starts at 2 + 2 * 1 / 4 = 2.5.
    if (i == grid) return high;
    return low + (high - low) * i / grid;
}

}  // namespace

// index must be from 0 to candidate_count() - 1. With a grid of 3 there are 9 tiles, so index 14
// is the second sequence (14 / 9 = 1) at tile 5, which is column 2 of row 1.
lyap_view scan_plan::candidate(std::int64_t index) const {
    const std::int64_t tiles = static_cast<std::int64_t>(grid) * grid;
    const int tile = static_cast<int>(index % tiles);
    const int column = tile % grid;
    const int row = tile / grid;
    lyap_view view = base;
    set_sequence_text(view, sequences[static_cast<std::size_t>(index / tiles)]);
    view.a_min = tile_end(base.a_min, base.a_max, column, grid);
    // The next column's a_min comes from the same call, so neighbouring tiles share their edge to
    // the last bit.
    view.a_max = tile_end(base.a_min, base.a_max, column + 1, grid);
    view.b_min = tile_end(base.b_min, base.b_max, row, grid);
    view.b_max = tile_end(base.b_min, base.b_max, row + 1, grid);
    return view;
}

double scan_measures::score() const {
    // An image of one pixel has no pairs, and the shares below would divide by zero.
    if (pixels == 0 || pairs == 0) {
        return 0.0;
    }
    const double n = static_cast<double>(pixels);
    const double p = static_cast<double>(order) / n;
    const double near = static_cast<double>(near_edge) / n;
    // It is 1 when half the pixels are order and 0 when all or none are; a quarter gives 4 * 0.25
    // * 0.75 = 0.75.
    const double balance = 4.0 * p * (1.0 - p);
    const double edge_density = static_cast<double>(edges) / static_cast<double>(pairs);
    return near * balance * edge_density;
}

scan_measures measure_image(const unsigned char *slots, const double *lambda, int width,
                            int height) {
    scan_measures m;
    m.pixels = static_cast<std::int64_t>(width) * height;
    // Pairs side by side, then pairs one above the other: 4 x 3 pixels have 3 * 3 + 4 * 2 = 17.
    // The loop looks only right and down, so it meets each pair once.
    m.pairs = static_cast<std::int64_t>(width - 1) * height +
              static_cast<std::int64_t>(width) * (height - 1);
    for (int y = 0; y < height; ++y) {
        const unsigned char *row = slots + static_cast<std::size_t>(y) * width;
        const unsigned char *below = row + width;
        const double *exponents = lambda + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // A NaN is neither order nor near the edge: both comparisons are false.
            const double l = exponents[x];
            m.order += l <= 0.0 ? 1 : 0;
            m.near_edge += std::fabs(l) <= near_edge_exponent ? 1 : 0;
            if (x + 1 < width) {
                m.edges += std::abs(row[x] - row[x + 1]) >= edge_slots ? 1 : 0;
            }
            if (y + 1 < height) {
                m.edges += std::abs(row[x] - below[x]) >= edge_slots ? 1 : 0;
            }
        }
    }
    return m;
}

bool ranks_before(const scan_entry &first, const scan_entry &second) {
    if (first.score != second.score) {
        return first.score > second.score;
    }
    // The references spare a copy of both strings at each comparison, which a sort makes many
    // times.
    return std::make_tuple(first.sequence.size(), std::cref(first.sequence), first.a_min,
                           first.a_max, first.b_min, first.b_max) <
           std::make_tuple(second.sequence.size(), std::cref(second.sequence), second.a_min,
                           second.a_max, second.b_min, second.b_max);
}

lyap_view entry_view(const lyap_view &base, const scan_entry &entry) {
    lyap_view view = base;
    if (!set_sequence_text(view, entry.sequence).ok()) {
        return base;
    }
    view.a_min = entry.a_min;
    view.a_max = entry.a_max;
    view.b_min = entry.b_min;
    view.b_max = entry.b_max;
    return view;
}

std::vector<scan_entry> run_scan(const scan_plan &plan, std::int64_t first, std::int64_t step,
                                 int threads, const std::atomic<std::int32_t> &stop) {
    const std::int64_t count = plan.candidate_count();
    std::vector<scan_entry> entries;
    if (first < count) {
        // The division rounds up: 10 candidates from 1 in steps of 4 are 1, 5 and 9, and (10 - 1 +
        // 3) / 4 = 3. step must be at least 1.
        entries.resize(static_cast<std::size_t>((count - first + step - 1) / step));
    }
    std::atomic<std::int64_t> next{0};
    std::atomic<std::int64_t> done{0};
    const auto work = [&] {
        const std::size_t pixels = static_cast<std::size_t>(plan.width) * plan.height;
        std::vector<unsigned char> slots(pixels);
        std::vector<double> lambda(pixels);
        for (;;) {
            // Each k goes to one thread, so no two write the same entry and the entries need no
            // lock; the joins below make them visible to the caller.
            const std::int64_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= static_cast<std::int64_t>(entries.size()) ||
                stop.load(std::memory_order_relaxed) != 0) {
                return;
            }
            const lyap_view view = plan.candidate(first + k * step);
            render_job(view, plan.width, plan.height)
                .render(0, 1, slots.data(), plan.width, lambda.data(), plan.width, stop);
            if (stop.load(std::memory_order_relaxed) != 0) {
                // The render may have ended early: its image is not whole.
                return;
            }
            scan_entry &e = entries[static_cast<std::size_t>(k)];
            e = {measure_image(slots.data(), lambda.data(), plan.width, plan.height).score(),
                 sequence_as_written(view),
                 view.a_min,
                 view.a_max,
                 view.b_min,
                 view.b_max,
                 {}};
            done.fetch_add(1, std::memory_order_relaxed);
        }
    };
    // The calling thread is one of the workers, so the loop below starts one thread fewer; there
    // is no use for more workers than entries.
    const int workers = static_cast<int>(
        std::max<std::int64_t>(1, std::min<std::int64_t>(threads, std::ssize(entries))));
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers));
    try {
        for (int i = 1; i < workers; ++i) {
            pool.emplace_back(work);
        }
    } catch (...) {
        // Threads already running finish their candidate and then find none left. They must be
        // joined before the throw, since destroying a joinable thread ends the program.
        next.store(static_cast<std::int64_t>(entries.size()));
        for (std::thread &t : pool) t.join();
        throw;
    }
    work();
    for (std::thread &t : pool) t.join();
    // One candidate short drops the whole list, as its untouched entry would rank with a score of
    // 0. A stop that comes after the last one is counted changes nothing.
    if (done.load() != static_cast<std::int64_t>(entries.size())) {
        // Stopped: only the candidates rendered whole are kept.
        entries.clear();
    }
    std::sort(entries.begin(), entries.end(), ranks_before);
    return entries;
}
