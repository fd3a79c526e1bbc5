// A volume's rows, each at its slice's c and its row's b, rendered by whichever thread is free
// and handed over in order a chunk of rows at a time.
#include "tools/volume.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/jfractal.h"
#include "engine/render_job.h"
#include "tools/npy_writer.h"
#include "tools/view_parameters.h"

namespace {

// The clamped ends of the c range and its step, as a pass clamps c and b's ends.
struct c_steps {
    double low;
    double step;
};

c_steps c_range_of(const render_options &o) {
    const double floor = JFRACTAL().floor_value;
    const double low = o.view.c < floor ? floor : o.view.c;
    const double high = o.c_max > 8.0 ? 8.0 : o.c_max;
    return {low, (high - low) / o.slices};
}

// The window's chunks: chunk i holds rows first + i x rows_per_chunk on, in place i mod places.
// A thread takes the next chunk once its place is free, renders its rows and marks it done; the
// caller hands the chunks over in order and frees their places.
class chunk_window {
  public:
    chunk_window(long long chunks, int places, std::size_t values_per_chunk)
        : chunks_(chunks), values_(places), done_(places, -1) {
        for (std::vector<double> &place : values_) {
            place.resize(values_per_chunk);
        }
    }

    // The next chunk to render, once its place is free; false when every chunk is taken or the
    // stream stops.
    bool take(long long &chunk) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
            return stopped_ || next_taken_ >= chunks_ ||
                   next_taken_ < next_given_ + static_cast<long long>(values_.size());
        });
        if (stopped_ || next_taken_ >= chunks_) {
            return false;
        }
        chunk = next_taken_++;
        return true;
    }

    double *values(long long chunk) { return values_[chunk % values_.size()].data(); }

    // Only the chunk the caller waits for wakes it, and only one thread a freed place: a wake-up
    // for every chunk to every thread costs more than rendering a small chunk.
    void finished(long long chunk) {
        bool awaited = false;
        {
            const std::lock_guard lock(mutex_);
            done_[chunk % values_.size()] = chunk;
            awaited = chunk == next_given_;
        }
        if (awaited) {
            arrived_.notify_one();
        }
    }

    void wait_for(long long chunk) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return done_[chunk % values_.size()] == chunk; });
    }

    void handed_over(long long chunk) {
        {
            const std::lock_guard lock(mutex_);
            next_given_ = chunk + 1;
        }
        room_.notify_one();
    }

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
    const long long chunks_;
    std::vector<std::vector<double>> values_;
    std::vector<long long> done_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable arrived_;
    long long next_taken_ = 0;
    long long next_given_ = 0;
    bool stopped_ = false;
    std::atomic<std::int32_t> stop_flag_{0};
};

// Escapes what would end a note's entry or its line.
std::string escaped(const std::string &text) {
    std::string out;
    for (const char c : text) {
        out += c == '\\'   ? std::string("\\\\")
               : c == '\t' ? std::string("\\t")
               : c == '\n' ? std::string("\\n")
                           : std::string(1, c);
    }
    return out;
}

// Starts writing the file's dirty pages to its disk, without waiting for them.
void start_write_back(int fd) {
#ifdef __linux__
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
}

}  // namespace

volume_rates volume_lattice(const render_options &o) {
    const view_rates rates = rates_of(o.view, o.width, o.height);
    volume_rates lattice;
    for (int i = 0; i < o.width; ++i) {
        lattice.a.push_back(i < 1 ? rates.a_min : lattice.a.back() + rates.a_step);
    }
    for (int j = 0; j < o.height; ++j) {
        lattice.b.push_back(j < 1 ? rates.b_min : lattice.b.back() + rates.b_step);
    }
    const c_steps c = c_range_of(o);
    for (int k = 0; k < o.slices; ++k) {
        lattice.c.push_back(k < 1 ? c.low : lattice.c.back() + c.step);
    }
    return lattice;
}

void stream_volume(const render_options &o, int first, int end, const volume_row &take) {
    const int width = o.width;
    const int height = o.height;
    const volume_rates lattice = volume_lattice(o);
    // Rows of a slice go together in chunks of about 256 KiB of exponents, at most 64 rows; a
    // chunk may run on into the next slice.
    const int rows_per_chunk = std::clamp(32768 / width, 1, 64);
    const long long rows = static_cast<long long>(end - first) * height;
    const long long chunks = (rows + rows_per_chunk - 1) / rows_per_chunk;
    const int threads = std::clamp(o.threads, 1, max_workers);
    const std::size_t chunk_bytes =
        static_cast<std::size_t>(rows_per_chunk) * width * (sizeof(double) + 1);
    const int places = static_cast<int>(std::clamp<std::size_t>(
        volume_window_budget / chunk_bytes, 2, static_cast<std::size_t>(8 * threads)));
    const int workers = std::min(threads, places);
    chunk_window window(chunks, places,
                        static_cast<std::size_t>(rows_per_chunk) * static_cast<std::size_t>(width));

    // A chunk's rows of one slice are rendered in one call, on the slice's job.
    const auto render_chunks = [&] {
        std::vector<unsigned char> slots(static_cast<std::size_t>(rows_per_chunk) * width);
        std::unique_ptr<render_job> job;
        int job_slice = -1;
        long long chunk = 0;
        while (window.take(chunk)) {
            double *values = window.values(chunk);
            const long long begin = chunk * rows_per_chunk;
            const long long stop = std::min(rows, begin + rows_per_chunk);
            for (long long r = begin; r < stop;) {
                const int slice = first + static_cast<int>(r / height);
                const int row = static_cast<int>(r % height);
                const int count = static_cast<int>(std::min<long long>(stop - r, height - row));
                if (slice != job_slice) {
                    lyap_view view = o.view;
                    view.c = lattice.c[slice];
                    job = std::make_unique<render_job>(view, width, height);
                    job_slice = slice;
                }
                job->render_rows(lattice.b[row], count, slots.data(), values + (r - begin) * width,
                                 window.stop_flag());
                r += count;
            }
            window.finished(chunk);
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(workers);
    const auto stop_and_join = [&] {
        window.stop();
        for (std::thread &t : pool) {
            t.join();
        }
    };
    try {
        for (int i = 0; i < workers; ++i) {
            pool.emplace_back(render_chunks);
        }
        for (long long chunk = 0; chunk < chunks; ++chunk) {
            window.wait_for(chunk);
            const double *values = window.values(chunk);
            const long long begin = chunk * rows_per_chunk;
            const long long stop = std::min(rows, begin + rows_per_chunk);
            for (long long r = begin; r < stop; ++r) {
                take(first + static_cast<int>(r / height), static_cast<int>(r % height),
                     values + (r - begin) * width);
            }
            window.handed_over(chunk);
        }
    } catch (...) {
        stop_and_join();
        throw;
    }
    stop_and_join();
}

unsigned long long volume_file_bytes(const render_options &o) {
    const int slices =
        band_start(o.slices, o.band + 1, o.band_count) - band_start(o.slices, o.band, o.band_count);
    const std::vector<std::int64_t> shape{slices, o.height, o.width};
    return npy_header(shape, o.volume_type, o.band_count > 1 ? volume_band_note(o) : "").size() +
           static_cast<unsigned long long>(slices) * o.height * o.width *
               (o.volume_type == npy_type::float32 ? 4 : 8);
}

std::string volume_band_note(const render_options &o) {
    std::string note = "kestrova-render volume band";
    for (const auto &[keyword, value] : view_text(o, KESTROVA_VERSION)) {
        note += "\t" + escaped(keyword) + "=" + escaped(value);
    }
    return note;
}

render_failure render_volume(const render_options &o, std::FILE *out,
                             const row_progress &progress) {
    const int first = band_start(o.slices, o.band, o.band_count);
    const int end = band_start(o.slices, o.band + 1, o.band_count);
    npy_writer writer(out, {end - first, o.height, o.width}, o.volume_type,
                      o.band_count > 1 ? volume_band_note(o) : "");
    if (!writer.error().empty()) {
        return {writer.error()};
    }
    // A file's pages are handed to the disk as the volume goes, so that the sync at its end does
    // not write the whole of it while nothing else runs: the disk's time is spent beside the
    // rendering's. Only a hint: the sync still reports what failed.
    struct stat status {};
    const bool file = fstat(fileno(out), &status) == 0 && S_ISREG(status.st_mode);
    const std::size_t row_bytes =
        static_cast<std::size_t>(o.width) * (o.volume_type == npy_type::float32 ? 4 : 8);
    constexpr std::size_t write_back_every = std::size_t{32} << 20;
    std::size_t unsent = 0;
    struct write_failed {};
    try {
        stream_volume(o, first, end, [&](int slice, int row, const double *exponents) {
            if (!writer.write_row(exponents)) {
                throw write_failed{};
            }
            unsent += row_bytes;
            if (file && unsent >= write_back_every) {
                unsent = 0;
                if (std::fflush(out) == 0) {
                    start_write_back(fileno(out));
                }
            }
            if (progress && row == o.height - 1) {
                progress(slice - first + 1, end - first);
            }
        });
    } catch (const write_failed &) {
        return {writer.error()};
    }
    return {};
}
