// Writes the slot bytes of a table of views, one file per view, as one worker of the program
// renders them: built from two versions of the engine, two folders of its files show which pixels
// a change to the arithmetic moved (docs/performance.md has the commands).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/jfractal.h"
#include "engine/kernel_target.h"

namespace {

struct view {
    const char *name;
    const char *sequence;
    int width, height;
    double a_min, a_max, b_min, b_max;
    int iterations;
    double contrast;
};

const view views[] = {
    {"start-up", "AB", 384, 384, 2.0, 4.0, 2.0, 4.0, 16, 128.0},
    {"start-up-N128", "AB", 384, 384, 2.0, 4.0, 2.0, 4.0, 128, 128.0},
    {"start-up-N1024", "AB", 256, 256, 2.0, 4.0, 2.0, 4.0, 1024, 128.0},
    {"zircon-N512", "AB", 256, 256, 3.4, 4.0, 2.5, 3.4, 512, 400.0},
    {"icon-N256", "AB", 256, 256, 2.5, 4.0, 2.5, 4.0, 256, 128.0},
    {"deep-1e-9-N1024", "AB", 128, 128, 3.8284271, 3.8284271 + 1e-9, 3.5699456, 3.5699456 + 1e-9,
     1024, 128.0},
    {"deep-1e-13-N4096", "AB", 96, 96, 3.2, 3.2 + 1e-13, 3.9, 3.9 + 1e-13, 4096, 128.0},
    {"N65536", "AB", 48, 48, 2.0, 4.0, 2.0, 4.0, 65536, 128.0},
    {"BBBBBBAAAAAA-N16", "BBBBBBAAAAAA", 256, 256, 2.0, 4.0, 2.0, 4.0, 16, 128.0},
    {"BBBBBBAAAAAA-N1024", "BBBBBBAAAAAA", 192, 192, 2.5, 4.0, 2.5, 4.0, 1024, 128.0},
    {"BBABA-N16", "BBABA", 256, 256, 2.0, 4.0, 2.0, 4.0, 16, 128.0},
    {"BBABA-N1024", "BBABA", 192, 192, 2.5, 4.0, 2.5, 4.0, 1024, 128.0},
    {"AABAB-N16", "AABAB", 256, 256, 2.0, 4.0, 2.0, 4.0, 16, 128.0},
    {"AABAB-N1024", "AABAB", 192, 192, 2.5, 4.0, 2.5, 4.0, 1024, 128.0},
    {"AABAB-N65536", "AABAB", 32, 32, 2.5, 4.0, 2.5, 4.0, 65536, 128.0},
};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    unsigned char palette[256];
    for (int k = 0; k < 256; ++k) {
        palette[k] = static_cast<unsigned char>(k);
    }
    for (const view &v : views) {
        std::vector<char> image(static_cast<std::size_t>(v.width) * v.height);
        JFRACTAL f;
        f.a_min = v.a_min;
        f.a_max = v.a_max;
        f.b_min = v.b_min;
        f.b_max = v.b_max;
        f.iterations = v.iterations;
        f.contrast = v.contrast;
        f.set_sequence(v.sequence);
        f.setsize(image.data(), v.width, v.height, v.width);
        f.lyap(palette, 1, 0);
        const std::string file = std::string(argv[1]) + "/" + v.name + ".slots";
        std::FILE *out = std::fopen(file.c_str(), "wb");
        if (out == nullptr || std::fwrite(image.data(), 1, image.size(), out) != image.size() ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
            return 1;
        }
        std::printf("%s %s\n", v.name, kernel_target_name(current_kernel_target()));
    }
    return 0;
}
