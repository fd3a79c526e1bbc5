// A PNG's image data, its IDAT chunks, compressed on several threads to the same bytes whatever
// their number: the rows are cut into segments of a number of rows that depends only on the
// image's width, each segment is filtered and deflated on its own, ending on a byte boundary,
// and the pieces are joined in order into one zlib stream.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using rgb_palette = std::vector<std::array<unsigned char, 3>>;

// The rows of a segment of an image `width` pixels wide.
int png_segment_rows(int width);

class png_image_data {
  public:
    // Rows of `width` pixels of `bytes_per_pixel` bytes each go to `out`. With a palette (of at
    // most 256 colours), the rows are RGB and each pixel is written as the index of its colour's
    // first place in it. `threads` 0 takes as many as the machine has processors; at most twice
    // as many segments as threads, and about 64 MiB of rows, are held at once.
    png_image_data(std::FILE *out, int width, int bytes_per_pixel, const rgb_palette *palette,
                   int threads);
    ~png_image_data();
    png_image_data(const png_image_data &) = delete;
    png_image_data &operator=(const png_image_data &) = delete;

    // Each returns false once writing has failed; error() then says what went wrong.
    bool add_row(const unsigned char *row);
    // A whole segment, not the image's last, compressed as this encoder compresses it, added
    // where the rows given so far fill whole segments: `deflated` its raw deflate data, ended by
    // a sync flush, `adler` and `filtered_bytes` those of its filtered rows, and `last_row` its
    // last row as add_row takes it, which the next segment's first row is filtered against.
    bool add_segment(const unsigned char *deflated, std::size_t size, unsigned long adler,
                     std::size_t filtered_bytes, const unsigned char *last_row);
    // Writes what is left and the checksum; the chunk after the data is the caller's.
    bool finish();
    const std::string &error() const { return error_; }

    struct segment;
    class deflater;

  private:
    std::unique_ptr<segment> fresh_segment();
    void submit(bool last);
    // Hands on the segment being filled if it holds all its rows; false once an error is set.
    bool submit_if_full();
    void work();
    bool write_ready(bool wait_for_front);
    bool write_segment(const segment &done);
    void stop_workers();

    std::FILE *out_;
    int width_;
    std::size_t in_row_bytes_;
    int rows_per_segment_;
    std::vector<std::uint32_t> index_keys_;
    std::vector<unsigned char> index_values_;
    bool indexed_;
    std::unique_ptr<segment> filling_;
    // Segments written, kept for their buffers; the deflater of this thread when it has no
    // workers; the chunk being written.
    std::vector<std::unique_ptr<segment>> spare_;
    std::unique_ptr<deflater> own_;
    std::vector<unsigned char> chunk_;
    bool header_written_ = false;
    unsigned long adler_ = 1;

    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable segment_done_;
    // Segments in file order, submitted and not yet written; `todo` those no worker has taken.
    std::deque<std::unique_ptr<segment>> in_flight_;
    std::deque<segment *> todo_;
    bool stopping_ = false;
    std::size_t in_flight_limit_;
    std::vector<std::thread> workers_;
    std::string error_;
};
