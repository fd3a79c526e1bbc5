// Streaming rows: each worker renders one row at a time of the view's render job, at the rate b
// the whole-image pass gives that row.
#include "tools/row_stream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "engine/colour_painter.h"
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

// `halo` is 1 where a row is painted from its neighbours: the row before the first one waiting
// stays in the window for it, and a batch is handed over once the row after it is rendered too.
window_shape shape_for(int width, int threads, bool exponents, bool colours, int halo,
                       std::size_t budget) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) *
                                      (1 + (exponents ? sizeof(double) : 0) + (colours ? 3 : 0)) +
                                  1;
    // A batch of up to 64 rows and 256 KiB of slots; room for two, so that the workers go on
    // while a batch is handed over, and for two rows a worker at least, as far as the budget
    // goes. Fewer rows than threads leave threads idle, so only as many are started.
    const int wanted_batch = std::clamp(262144 / std::max(width, 1), 1, 64);
    const std::size_t wanted_rows =
        static_cast<std::size_t>(std::max(2 * wanted_batch, 2 * threads) + 2 * halo);
    const int rows = static_cast<int>(
        std::max<std::size_t>(1 + 2 * halo, std::min(wanted_rows, budget / row_bytes)));
    return {rows, std::max(1, std::min(wanted_batch, (rows - 2 * halo) / 2)),
            std::min(threads, rows)};
}

// The rows in flight: row r waits in place r mod size until it is handed over. Rows are taken in
// order by whichever thread is free, and handed over in batches; each side wakes the other once a
// batch, not once a row: on one core a wake-up per row costs two thread switches, as much as
// rendering a short row. With a painter, the thread that renders the last of a row and its
// neighbours paints it.
class row_window {
  public:
    // Rows first to end - 1 are rendered; those from paint_first to paint_end - 1 are painted.
    row_window(const window_shape &shape, int width, bool exponents, rate_chains chains, int first,
               int end, const colour_painter *painter, int halo, int paint_first, int paint_end)
        : size_(shape.rows),
          batch_(shape.batch),
          width_(width),
          slots_(static_cast<std::size_t>(size_) * width),
          exponents_(exponents ? static_cast<std::size_t>(size_) * width : 0),
          colours_(painter != nullptr ? static_cast<std::size_t>(size_) * width * 3 : 0),
          state_(size_, empty),
          chains_(std::move(chains)),
          painter_(painter),
          halo_(halo),
          first_(first),
          end_(end),
          paint_first_(paint_first),
          paint_end_(paint_end),
          next_(first),
          next_taken_(first) {}

    // The next row to render, its place and its rate b, once the rows before it have made room.
    // False when every row is taken or the render stops.
    bool take_row(int &row, int &place, double &b) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
            return stopped_ || next_taken_ >= end_ || next_taken_ < next_ - halo_ + size_;
        });
        if (stopped_ || next_taken_ >= end_) {
            return false;
        }
        row = next_taken_++;
        place = row % size_;
        b = chains_.next(row);
        return true;
    }

    unsigned char *slots(int place) { return slots_.data() + std::size_t(place) * width_; }
    double *exponents(int place) {
        return exponents_.empty() ? nullptr : exponents_.data() + std::size_t(place) * width_;
    }
    unsigned char *colours(int place) {
        return colours_.empty() ? nullptr : colours_.data() + std::size_t(place) * width_ * 3;
    }

    // Row `row` is rendered: paints what it completes, itself or a neighbour.
    void finished(int row) {
        int ready_to_paint[3];
        int count = 0;
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            const bool painted_here = row >= paint_first_ && row < paint_end_;
            state_[row % size_] = painter_ != nullptr && painted_here ? rendered : ready;
            if (painter_ != nullptr) {
                for (int q = row - halo_; q <= row + halo_; ++q) {
                    if (paintable(q)) {
                        state_[q % size_] = painting;
                        ready_to_paint[count++] = q;
                    }
                }
            }
            wake = wanted_end_ > next_ && all_ready(wanted_end_);
        }
        if (wake) arrived_.notify_one();
        for (int i = 0; i < count; ++i) {
            paint(ready_to_paint[i]);
        }
    }

    // Waits until rows next to `end` - 1 are all ready, `end` at most a batch past the next;
    // false, at once, when the render stops.
    bool wait_for_rows(int end) {
        std::unique_lock lock(mutex_);
        wanted_end_ = end;
        arrived_.wait(lock, [&] { return stopped_ || all_ready(end); });
        wanted_end_ = 0;
        return !stopped_;
    }

    int place_of(int row) const { return row % size_; }

    // Frees the places of rows next to `end` - 1 for the rows that follow them, all but the last
    // where the row after it is painted from it.
    void handed_over(int end) {
        {
            const std::lock_guard lock(mutex_);
            for (int row = next_; row < end; ++row) {
                state_[row % size_] = empty;
            }
            next_ = end;
        }
        room_.notify_all();
    }

    int batch() const { return batch_; }

    std::size_t bytes() const {
        return slots_.size() + exponents_.size() * sizeof(double) + colours_.size() + state_.size();
    }

    // Ends the render, from any thread: no row is taken any more, the rows being rendered end
    // early, and the rows waited for are waited for no longer.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_flag_.store(1, std::memory_order_relaxed);
        room_.notify_all();
        arrived_.notify_all();
    }

    const std::atomic<std::int32_t> &stop_flag() const { return stop_flag_; }

  private:
    // A place's row: not yet rendered, rendered and waiting for its neighbours or its painting,
    // being painted, or ready to be handed over.
    enum : char { empty, rendered, painting, ready };

    // Whether row q has been rendered: rows handed over were, and are kept while a row after
    // them may still read them.
    bool has_exponents(int q) const {
        return q < next_ || (q < next_taken_ && state_[q % size_] != empty);
    }

    // Whether row q waits to be painted and the rows it reads are all rendered.
    bool paintable(int q) const {
        if (q < paint_first_ || q >= paint_end_ || q < next_ || q >= next_taken_ ||
            state_[q % size_] != rendered) {
            return false;
        }
        return halo_ == 0 || ((q - 1 < first_ || has_exponents(q - 1)) &&
                              (q + 1 >= end_ || has_exponents(q + 1)));
    }

    // Paints row q, whose neighbours stay in place until it is ready.
    void paint(int q) {
        const double *above = halo_ > 0 && q - 1 >= first_ ? exponents((q - 1) % size_) : nullptr;
        const double *below = halo_ > 0 && q + 1 < end_ ? exponents((q + 1) % size_) : nullptr;
        painter_->paint_row(above, exponents(q % size_), below, width_, colours(q % size_));
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            state_[q % size_] = ready;
            wake = wanted_end_ > next_ && all_ready(wanted_end_);
        }
        if (wake) arrived_.notify_one();
    }

    bool all_ready(int end) const {
        for (int row = next_; row < end; ++row) {
            if (state_[row % size_] != ready) return false;
        }
        return true;
    }

    const int size_;
    const int batch_;
    const int width_;
    std::vector<unsigned char> slots_;
    std::vector<double> exponents_;
    std::vector<unsigned char> colours_;
    std::vector<char> state_;
    rate_chains chains_;
    const colour_painter *const painter_;
    const int halo_;
    const int first_;
    const int end_;
    const int paint_first_;
    const int paint_end_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable arrived_;
    int next_;            // the first row not handed over
    int next_taken_;      // the first row no thread has taken
    int wanted_end_ = 0;  // while the caller waits, the end of the rows it waits for
    bool stopped_ = false;
    std::atomic<std::int32_t> stop_flag_{0};
};

// A thread of the stream: rows as the window hands them out, until none are left or it stops,
// all on the thread's one copy of the record.
void render_rows(const render_job &job, row_window &window) {
    row_renderer renderer(job);
    int row = 0;
    int place = 0;
    double b = 0;
    while (window.take_row(row, place, b)) {
        renderer.render_row(b, window.slots(place), window.exponents(place), window.stop_flag());
        window.finished(row);
    }
}

}  // namespace

row_stream_use stream_rows(const row_grid &grid, int first, int end, bool exponents,
                           const std::function<void(const rendered_row &)> &take,
                           std::size_t window_budget, const colour_painter *painter,
                           std::stop_token stop) {
    const int workers = std::clamp(grid.threads, 1, max_workers);
    const render_job job(grid.view, grid.width, grid.height);
    const int halo = painter != nullptr && painter->reads_neighbours() ? 1 : 0;
    const int render_first = std::max(0, first - halo);
    const int render_end = std::min(grid.height, end + halo);
    const bool with_exponents = exponents || painter != nullptr;
    const window_shape shape =
        shape_for(grid.width, workers, with_exponents, painter != nullptr, halo, window_budget);
    row_window window(shape, grid.width, with_exponents,
                      rate_chains(job.rates(), workers, render_first), render_first, render_end,
                      painter, halo, first, end);

    std::vector<std::thread> threads;
    threads.reserve(shape.workers);
    auto stop_and_join = [&] {
        window.stop();
        for (std::thread &t : threads) {
            t.join();
        }
    };
    // Declared after the window, which it stops, so that it ends first.
    const std::stop_callback stopping(stop, [&window] { window.stop(); });
    try {
        for (int i = 0; i < shape.workers; ++i) {
            threads.emplace_back(render_rows, std::cref(job), std::ref(window));
        }
        for (int row = render_first; row < render_end;) {
            const int batch_end = std::min(row + window.batch(), render_end);
            if (!window.wait_for_rows(batch_end)) break;
            for (; row < batch_end; ++row) {
                if (row < first || row >= end) {
                    continue;
                }
                const int place = window.place_of(row);
                take(rendered_row{row, window.slots(place),
                                  exponents ? window.exponents(place) : nullptr,
                                  window.colours(place)});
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
