// Every row is filtered by the UP filter, which costs one subtraction a byte and on these images
// compresses smaller than SUB or no filter. A segment's deflate stream ends in a sync
// flush, which leaves it on a byte boundary without marking it the last, so the streams of the
// segments joined in order are one deflate stream; their Adler-32 checksums are combined.
#include "tools/png_image_data.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <system_error>

namespace {

// The rows of about 32 KiB of 8-bit pixels: with run-length matches, which look back one byte, a
// segment compresses almost as well as the whole image, and a 1024 wide image gives every
// processor a few.
constexpr int segment_pixels = 32 * 1024;
constexpr std::size_t max_held_bytes = 64u << 20;
// Slots of the colour index's table, four times the colours a palette holds.
constexpr std::size_t index_slots = 1024;
constexpr std::uint32_t occupied = 1u << 24;
constexpr unsigned char up_filter = 2;
// zlib's run-length strategy: after the UP filter these images are mostly runs, which it finds
// at a fraction of the time of the default search, for a file about a seventh larger. The
// stream's header says a 32 KiB window and the fastest compression, as zlib's own does for it.
constexpr int strategy = Z_RLE;
constexpr unsigned char zlib_header[2] = {0x78, 0x01};

std::size_t slot_of(std::uint32_t colour) { return (colour * 0x9e3779b1u) >> 22; }

std::uint32_t colour_at(const unsigned char *pixel) {
    return occupied | static_cast<std::uint32_t>(pixel[0]) << 16 |
           static_cast<std::uint32_t>(pixel[1]) << 8 | pixel[2];
}

void put_u32(unsigned char *to, std::uint32_t value) {
    to[0] = static_cast<unsigned char>(value >> 24);
    to[1] = static_cast<unsigned char>(value >> 16);
    to[2] = static_cast<unsigned char>(value >> 8);
    to[3] = static_cast<unsigned char>(value);
}

}  // namespace

int png_segment_rows(int width) { return std::max(1, segment_pixels / std::max(1, width)); }

struct png_image_data::segment {
    // The row before the segment's first, if there is one, then its rows, as they were given.
    std::vector<unsigned char> input;
    bool has_previous = false;
    int rows = 0;
    bool last = false;
    // What the worker made: the deflated rows, the Adler-32 and the count of the filtered bytes.
    std::vector<unsigned char> output;
    unsigned long adler = 1;
    std::size_t filtered_bytes = 0;
    std::string failure;
    bool done = false;
};

namespace {

struct segment_format {
    int width;
    std::size_t in_row_bytes;
    const std::uint32_t *index_keys;
    const unsigned char *index_values;
};

// A row as it goes into the image data: a copy, or the palette indices of its colours; false
// if a colour is not in the palette.
bool encode_row(const segment_format &f, const unsigned char *row, unsigned char *to) {
    if (f.index_keys == nullptr) {
        std::memcpy(to, row, f.in_row_bytes);
        return true;
    }
    std::uint32_t last_colour = 0;
    unsigned char last_index = 0;
    for (int c = 0; c < f.width; ++c) {
        const std::uint32_t colour = colour_at(row + 3 * c);
        if (colour != last_colour) {
            std::size_t slot = slot_of(colour);
            while (f.index_keys[slot] != colour) {
                if (f.index_keys[slot] == 0) {
                    return false;
                }
                slot = (slot + 1) % index_slots;
            }
            last_colour = colour;
            last_index = f.index_values[slot];
        }
        to[c] = last_index;
    }
    return true;
}

}  // namespace

// What a thread keeps from one segment to the next, so that a long image costs no allocation a
// segment: the compressor's state and the rows being filtered.
class png_image_data::deflater {
  public:
    deflater() {
        if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~deflater() { deflateEnd(&z_); }
    deflater(const deflater &) = delete;
    deflater &operator=(const deflater &) = delete;

    void deflate_segment(const segment_format &f, segment &s);

  private:
    z_stream z_{};
    std::vector<unsigned char> above_;
    std::vector<unsigned char> here_;
    std::vector<unsigned char> filtered_;
};

void png_image_data::deflater::deflate_segment(const segment_format &f, segment &s) {
    const std::size_t row_bytes = f.index_keys == nullptr ? f.in_row_bytes : f.width;
    above_.assign(row_bytes, 0);
    here_.resize(row_bytes);
    const unsigned char *next = s.input.data();
    if (s.has_previous) {
        if (!encode_row(f, next, above_.data())) {
            s.failure = "a pixel's colour is not in the palette";
            return;
        }
        next += f.in_row_bytes;
    }
    filtered_.resize(static_cast<std::size_t>(s.rows) * (row_bytes + 1));
    unsigned char *to = filtered_.data();
    for (int y = 0; y < s.rows; ++y, next += f.in_row_bytes) {
        if (!encode_row(f, next, here_.data())) {
            s.failure = "a pixel's colour is not in the palette";
            return;
        }
        *to++ = up_filter;
        for (std::size_t i = 0; i < row_bytes; ++i) {
            to[i] = static_cast<unsigned char>(here_[i] - above_[i]);
        }
        to += row_bytes;
        above_.swap(here_);
    }
    s.filtered_bytes = filtered_.size();
    s.adler = adler32(1, filtered_.data(), static_cast<uInt>(filtered_.size()));

    if (deflateReset(&z_) != Z_OK) {
        s.failure = "the compressor failed";
        return;
    }
    s.output.resize(deflateBound(&z_, filtered_.size()) + 16);
    z_.next_in = filtered_.data();
    z_.avail_in = static_cast<uInt>(filtered_.size());
    const int flush = s.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        const std::size_t made = z_.total_out;
        if (made == s.output.size()) {
            s.output.resize(s.output.size() * 2);
        }
        z_.next_out = s.output.data() + made;
        z_.avail_out = static_cast<uInt>(s.output.size() - made);
        const int status = deflate(&z_, flush);
        if (status == Z_STREAM_END) {
            break;
        }
        if ((status == Z_OK || status == Z_BUF_ERROR) && z_.avail_out == 0) {
            continue;
        }
        if (status != Z_OK || s.last) {
            s.failure = "the compressor failed";
        }
        break;
    }
    s.output.resize(z_.total_out);
}

png_image_data::png_image_data(std::FILE *out, int width, int bytes_per_pixel,
                               const rgb_palette *palette, int threads)
    : out_(out),
      width_(width),
      in_row_bytes_(static_cast<std::size_t>(width) * bytes_per_pixel),
      rows_per_segment_(png_segment_rows(width)),
      indexed_(palette != nullptr) {
    if (indexed_) {
        index_keys_.assign(index_slots, 0);
        index_values_.assign(index_slots, 0);
        for (std::size_t i = 0; i < palette->size() && i < 256; ++i) {
            const std::uint32_t colour = colour_at((*palette)[i].data());
            std::size_t slot = slot_of(colour);
            while (index_keys_[slot] != 0 && index_keys_[slot] != colour) {
                slot = (slot + 1) % index_slots;
            }
            if (index_keys_[slot] == 0) {
                index_keys_[slot] = colour;
                index_values_[slot] = static_cast<unsigned char>(i);
            }
        }
    }
    if (threads <= 0) {
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    // Twice as many segments as threads keep every worker busy while the first waits to be
    // written; past 64 MiB of rows held, more would only cost memory.
    const std::size_t segment_bytes =
        static_cast<std::size_t>(rows_per_segment_ + 1) * in_row_bytes_;
    in_flight_limit_ = std::max<std::size_t>(
        2, std::min(2 * static_cast<std::size_t>(threads), max_held_bytes / segment_bytes));
    filling_ = fresh_segment();
    // The bytes do not depend on the workers, so a system that refuses some threads gets the
    // image from those it gave, or from this thread alone.
    for (int i = 0; threads > 1 && i < threads; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            break;
        }
    }
}

png_image_data::~png_image_data() { stop_workers(); }

void png_image_data::stop_workers() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread &worker : workers_) {
        worker.join();
    }
    workers_.clear();
}

void png_image_data::work() {
    const segment_format format{width_, in_row_bytes_, indexed_ ? index_keys_.data() : nullptr,
                                index_values_.data()};
    std::unique_ptr<deflater> own;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
        if (stopping_) {
            return;
        }
        segment *s = todo_.front();
        todo_.pop_front();
        lock.unlock();
        try {
            if (!own) {
                own = std::make_unique<deflater>();
            }
            own->deflate_segment(format, *s);
        } catch (const std::bad_alloc &) {
            s->failure = "out of memory";
        }
        lock.lock();
        s->done = true;
        segment_done_.notify_all();
    }
}

void png_image_data::submit(bool last) {
    filling_->last = last;
    std::unique_ptr<segment> next = fresh_segment();
    if (filling_->rows > 0) {
        next->has_previous = true;
        next->input.assign(filling_->input.end() - static_cast<std::ptrdiff_t>(in_row_bytes_),
                           filling_->input.end());
    }
    segment *s = filling_.get();
    if (workers_.empty()) {
        const segment_format format{width_, in_row_bytes_, indexed_ ? index_keys_.data() : nullptr,
                                    index_values_.data()};
        if (!own_) {
            own_ = std::make_unique<deflater>();
        }
        own_->deflate_segment(format, *s);
        s->done = true;
        const std::lock_guard<std::mutex> lock(mutex_);
        in_flight_.push_back(std::move(filling_));
    } else {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            in_flight_.push_back(std::move(filling_));
            todo_.push_back(s);
        }
        work_ready_.notify_one();
    }
    filling_ = std::move(next);
}

bool png_image_data::write_ready(bool wait_for_front) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (in_flight_.empty()) {
            return true;
        }
        if (!in_flight_.front()->done) {
            if (!wait_for_front && in_flight_.size() < in_flight_limit_) {
                return true;
            }
            segment_done_.wait(lock, [this] { return in_flight_.front()->done; });
        }
        std::unique_ptr<segment> done = std::move(in_flight_.front());
        in_flight_.pop_front();
        lock.unlock();
        if (!write_segment(*done)) {
            return false;
        }
        spare_.push_back(std::move(done));
        lock.lock();
    }
}

std::unique_ptr<png_image_data::segment> png_image_data::fresh_segment() {
    if (spare_.empty()) {
        auto made = std::make_unique<segment>();
        made->input.reserve(static_cast<std::size_t>(rows_per_segment_ + 1) * in_row_bytes_);
        return made;
    }
    std::unique_ptr<segment> s = std::move(spare_.back());
    spare_.pop_back();
    s->input.clear();
    s->has_previous = false;
    s->rows = 0;
    s->last = false;
    s->failure.clear();
    s->done = false;
    return s;
}

bool png_image_data::write_segment(const segment &done) {
    if (!done.failure.empty()) {
        error_ = "PNG: " + done.failure;
        return false;
    }
    adler_ = adler32_combine(adler_, done.adler, static_cast<z_off_t>(done.filtered_bytes));
    std::vector<unsigned char> &chunk = chunk_;
    chunk.assign(8, 0);
    if (!header_written_) {
        chunk.insert(chunk.end(), zlib_header, zlib_header + 2);
        header_written_ = true;
    }
    chunk.insert(chunk.end(), done.output.begin(), done.output.end());
    if (done.last) {
        unsigned char sum[4];
        put_u32(sum, static_cast<std::uint32_t>(adler_));
        chunk.insert(chunk.end(), sum, sum + 4);
    }
    put_u32(chunk.data(), static_cast<std::uint32_t>(chunk.size() - 8));
    std::memcpy(chunk.data() + 4, "IDAT", 4);
    unsigned char crc[4];
    put_u32(crc, static_cast<std::uint32_t>(
                     crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
    chunk.insert(chunk.end(), crc, crc + 4);
    if (std::fwrite(chunk.data(), 1, chunk.size(), out_) != chunk.size()) {
        error_ = std::string("PNG: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool png_image_data::submit_if_full() {
    if (!error_.empty()) {
        return false;
    }
    if (filling_->rows == rows_per_segment_) {
        submit(false);
        return write_ready(false);
    }
    return true;
}

bool png_image_data::add_row(const unsigned char *row) {
    if (!submit_if_full()) {
        return false;
    }
    filling_->input.insert(filling_->input.end(), row, row + in_row_bytes_);
    ++filling_->rows;
    return true;
}

bool png_image_data::add_segment(const unsigned char *deflated, std::size_t size,
                                 unsigned long adler, std::size_t filtered_bytes,
                                 const unsigned char *last_row) {
    if (!submit_if_full()) {
        return false;
    }
    if (filling_->rows != 0) {
        error_ = "PNG: a segment given where a segment does not start";
        return false;
    }
    std::unique_ptr<segment> next = fresh_segment();
    next->has_previous = true;
    next->input.assign(last_row, last_row + in_row_bytes_);
    filling_->output.assign(deflated, deflated + size);
    filling_->adler = adler;
    filling_->filtered_bytes = filtered_bytes;
    filling_->rows = rows_per_segment_;
    filling_->done = true;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        in_flight_.push_back(std::move(filling_));
    }
    filling_ = std::move(next);
    return write_ready(false);
}

bool png_image_data::finish() {
    if (!error_.empty()) {
        return false;
    }
    submit(true);
    return write_ready(true);
}
