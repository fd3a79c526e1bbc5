// Streaming rows: each worker renders one row at a time of the view's render job, at the rate b
// the whole-image pass gives that row.
#include "tools/row_stream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render_job.h"

namespace {

// The rates b of the grid's rows, chain by chain: row r is worker r mod T's in the program, and
// its rate continues the chain of additions that worker makes from the rate its pass starts with.
// Whichever thread renders a row, it gets its worker's rate, so the rows do not depend on how many
// threads render them at once.
class rate_chains {
  public:
    rate_chains(const view_rates &rates, int threads, int first) : threads_(threads) {
        for (int worker = 0; worker < threads_; ++worker) {
            // The worker's first row at or after `first`.
            const int row = first + ((worker - first) % threads_ + threads_) % threads_;
            chains_.push_back({rates.row_b(row, threads_), rates.b_step});
        }
    }

    // The rate b of `row`, which must be the next row of its chain.
    double next(int row) {
        chain &c = chains_[row % threads_];
        const double b = c.b;
        c.b += c.dy * threads_;
        return b;
    }

  private:
    struct chain {
        double b;
        double dy;
    };
    const int threads_;
    std::vector<chain> chains_;
};

// How large a window is and how many threads fill it.
struct window_shape {
    int rows;
    int batch;
    int workers;
};

window_shape shape_for(int width, int threads, bool exponents, std::size_t budget) {
    const std::size_t row_bytes =
        static_cast<std::size_t>(width) * (1 + (exponents ? sizeof(double) : 0)) + 1;
    // A batch of up to 64 rows and 256 KiB of slots; room for two, so that the workers go on
    // while a batch is handed over, and for two rows a worker at least, as far as the budget
    // goes. Fewer rows than threads leave threads idle, so only as many are started.
    const int wanted_batch = std::clamp(262144 / std::max(width, 1), 1, 64);
    const std::size_t wanted_rows =
        static_cast<std::size_t>(std::max(2 * wanted_batch, 2 * threads));
    const int rows =
        static_cast<int>(std::max<std::size_t>(1, std::min(wanted_rows, budget / row_bytes)));
    return {rows, std::max(1, std::min(wanted_batch, rows / 2)), std::min(threads, rows)};
}

// The rows in flight: row r waits in place r mod size until it is handed over. Rows are taken in
// order by whichever thread is free, and handed over in batches; each side wakes the other once a
// batch, not once a row: on one core a wake-up per row costs two thread switches, as much as
// rendering a short row.
class row_window {
  public:
    row_window(const window_shape &shape, int width, bool exponents, rate_chains chains, int first,
               int end)
        : size_(shape.rows),
          batch_(shape.batch),
          width_(width),
          slots_(static_cast<std::size_t>(size_) * width),
          exponents_(exponents ? static_cast<std::size_t>(size_) * width : 0),
          ready_(size_, 0),
          chains_(std::move(chains)),
          end_(end),
          next_(first),
          next_taken_(first) {}

    // The next row to render: its place and its rate b, once the rows before it have made room.
    // False when every row is taken or the render stops.
    bool take_row(int &place, double &b) {
        std::unique_lock lock(mutex_);
        room_.wait(lock,
                   [&] { return stopped_ || next_taken_ >= end_ || next_taken_ < next_ + size_; });
        if (stopped_ || next_taken_ >= end_) {
            return false;
        }
        const int row = next_taken_++;
        place = row % size_;
        b = chains_.next(row);
        return true;
    }

    unsigned char *slots(int place) { return slots_.data() + std::size_t(place) * width_; }
    double *exponents(int place) {
        return exponents_.empty() ? nullptr : exponents_.data() + std::size_t(place) * width_;
    }

    void finished(int place) {
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            ready_[place] = 1;
            wake = wanted_end_ > next_ && all_ready(wanted_end_);
        }
        if (wake) arrived_.notify_one();
    }

    // Waits until rows next to `end` - 1 are all rendered, `end` at most a batch past the next.
    void wait_for_rows(int end) {
        std::unique_lock lock(mutex_);
        wanted_end_ = end;
        arrived_.wait(lock, [&] { return all_ready(end); });
        wanted_end_ = 0;
    }

    int place_of(int row) const { return row % size_; }

    // Frees the places of rows next to `end` - 1 for the rows that follow them.
    void handed_over(int end) {
        {
            const std::lock_guard lock(mutex_);
            for (int row = next_; row < end; ++row) {
                ready_[row % size_] = 0;
            }
            next_ = end;
        }
        room_.notify_all();
    }

    int batch() const { return batch_; }

    std::size_t bytes() const {
        return slots_.size() + exponents_.size() * sizeof(double) + ready_.size();
    }

    // Ends the render: no row is taken any more, and the rows being rendered end early.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_flag_.store(1, std::memory_order_relaxed);
        room_.notify_all();
    }

    const std::atomic<std::int32_t> &stop_flag() const { return stop_flag_; }

  private:
    bool all_ready(int end) const {
        for (int row = next_; row < end; ++row) {
            if (ready_[row % size_] == 0) return false;
        }
        return true;
    }

    const int size_;
    const int batch_;
    const int width_;
    std::vector<unsigned char> slots_;
    std::vector<double> exponents_;
    std::vector<char> ready_;
    rate_chains chains_;
    const int end_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable arrived_;
    int next_;            // the first row not handed over
    int next_taken_;      // the first row no thread has taken
    int wanted_end_ = 0;  // while the caller waits, the end of the rows it waits for
    bool stopped_ = false;
    std::atomic<std::int32_t> stop_flag_{0};
};

// A thread of the stream: rows as the window hands them out, until none are left or it stops.
void render_rows(const render_job &job, row_window &window) {
    int place = 0;
    double b = 0;
    while (window.take_row(place, b)) {
        if (double *lambda = window.exponents(place)) {
            job.render_row(b, window.slots(place), lambda, window.stop_flag());
        } else {
            job.render_row(b, window.slots(place), window.stop_flag());
        }
        window.finished(place);
    }
}

}  // namespace

row_stream_use stream_rows(const row_grid &grid, int first, int end, bool exponents,
                           const std::function<void(const rendered_row &)> &take,
                           std::size_t window_budget) {
    const int workers = std::clamp(grid.threads, 1, max_workers);
    const render_job job(grid.view, grid.width, grid.height);
    const window_shape shape = shape_for(grid.width, workers, exponents, window_budget);
    row_window window(shape, grid.width, exponents, rate_chains(job.rates(), workers, first), first,
                      end);

    std::vector<std::thread> threads;
    threads.reserve(shape.workers);
    auto stop_and_join = [&] {
        window.stop();
        for (std::thread &t : threads) {
            t.join();
        }
    };
    try {
        for (int i = 0; i < shape.workers; ++i) {
            threads.emplace_back(render_rows, std::cref(job), std::ref(window));
        }
        for (int row = first; row < end;) {
            const int batch_end = std::min(row + window.batch(), end);
            window.wait_for_rows(batch_end);
            for (; row < batch_end; ++row) {
                const int place = window.place_of(row);
                take(rendered_row{row, window.slots(place), window.exponents(place)});
            }
            window.handed_over(batch_end);
        }
    } catch (...) {
        stop_and_join();
        throw;
    }
    stop_and_join();
    return {window.bytes(), shape.rows, shape.workers};
}
