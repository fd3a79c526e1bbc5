// The pixels of an image the tools wrote, read back for the tests to compare.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct decoded_image {
    int width = 0;
    int height = 0;
    int channels = 0;
    // The colour type in a PNG's header, -1 if there is none.
    int colour_type = -1;
    std::vector<unsigned char> pixels;

    unsigned char at(int x, int y, int channel) const {
        return pixels[(static_cast<std::size_t>(y) * width + x) * channels + channel];
    }
};

// The PNG `bytes` as libpng's simplified reader gives them, grey (`channels` 1) or RGB (3);
// an empty image, and a failure of the test, if they cannot be read: no two images compare
// equal for want of either.
decoded_image decode_png(const std::string &bytes, int channels);
