// An 8-bit RGB picture: a screenshot of a window or the image the test expects in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova_e2e {

struct rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const rgb &, const rgb &) = default;
};
static_assert(sizeof(rgb) == 3, "rows of rgb are written to PNG as they are");

// Rows first to last, inclusive, left out of a comparison; empty when last < first.
struct row_band {
    int first = 0;
    int last = -1;
    bool contains(int y) const { return y >= first && y <= last; }
};
using row_bands = std::vector<row_band>;

class rgb_image {
  public:
    rgb_image() = default;
    rgb_image(int width, int height)
        : width_(width), height_(height), pixels_(size(width, height)) {}

    // A binary PPM (P6) with 8-bit samples, as `import ... ppm:-` prints it.
    static std::optional<rgb_image> from_ppm(const std::string &bytes);
    // A PNG of any colour type, as 8-bit RGB.
    static std::optional<rgb_image> from_png(const std::string &bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }

    rgb at(int x, int y) const { return pixels_[index(x, y)]; }
    void set(int x, int y, rgb c) { pixels_[index(x, y)] = c; }

    // The width x height pixels whose top-left corner is (x, y); they must lie inside.
    rgb_image crop(int x, int y, int width, int height) const;

    // Pixels outside the skipped bands that differ from `other`, which has the same size.
    long differences(const rgb_image &other, const row_bands &skipped = {}) const;
    // A line naming how many pixels differ and the first few of them, for a failure message.
    std::string describe_differences(const rgb_image &expected,
                                     const row_bands &skipped = {}) const;

    // Writes a PNG; false if the file cannot be written.
    bool write_png(const std::string &path) const;

    friend bool operator==(const rgb_image &, const rgb_image &) = default;

  private:
    static std::size_t size(int w, int h) { return static_cast<std::size_t>(w) * h; }
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

    int width_ = 0;
    int height_ = 0;
    std::vector<rgb> pixels_;
};

}  // namespace kestrova_e2e
