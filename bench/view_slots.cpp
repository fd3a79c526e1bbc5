// Writes the slot bytes of a table of views, one file per view, as one worker of the program
// renders them: built from two versions of the engine, two folders of its files show which pixels
// a change to the arithmetic moved (docs/performance.md has the commands).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/kernel_target.h"
#include "engine/lyap_view.h"
#include "engine/render_job.h"

namespace {

struct view {
    const char *name;
    int width, height;
    lyap_view shown;  // what it leaves out is the start-up view's
};

const view views[] = {
    {"start-up", 384, 384, {}},
    {"start-up-N128", 384, 384, {.iterations = 128}},
    {"start-up-N1024", 256, 256, {.iterations = 1024}},
    {"zircon-N512",
     256,
     256,
     {.a_min = 3.4, .b_min = 2.5, .b_max = 3.4, .iterations = 512, .contrast = 400.0}},
    {"icon-N256", 256, 256, {.a_min = 2.5, .b_min = 2.5, .iterations = 256}},
    {"deep-1e-9-N1024",
     128,
     128,
     {.a_min = 3.8284271,
      .a_max = 3.8284271 + 1e-9,
      .b_min = 3.5699456,
      .b_max = 3.5699456 + 1e-9,
      .iterations = 1024}},
    {"deep-1e-13-N4096",
     96,
     96,
     {.a_min = 3.2, .a_max = 3.2 + 1e-13, .b_min = 3.9, .b_max = 3.9 + 1e-13, .iterations = 4096}},
    {"N65536", 48, 48, {.iterations = 65536}},
    {"BBBBBBAAAAAA-N16", 256, 256, {.sequence = "BBBBBBAAAAAA"}},
    {"BBBBBBAAAAAA-N1024",
     192,
     192,
     {.a_min = 2.5, .b_min = 2.5, .iterations = 1024, .sequence = "BBBBBBAAAAAA"}},
    {"BBABA-N16", 256, 256, {.sequence = "BBABA"}},
    {"BBABA-N1024",
     192,
     192,
     {.a_min = 2.5, .b_min = 2.5, .iterations = 1024, .sequence = "BBABA"}},
    {"AABAB-N16", 256, 256, {.sequence = "AABAB"}},
    {"AABAB-N1024",
     192,
     192,
     {.a_min = 2.5, .b_min = 2.5, .iterations = 1024, .sequence = "AABAB"}},
    {"AABAB-N65536",
     32,
     32,
     {.a_min = 2.5, .b_min = 2.5, .iterations = 65536, .sequence = "AABAB"}},
};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::atomic<std::int32_t> never{0};
    for (const view &v : views) {
        std::vector<unsigned char> image(static_cast<std::size_t>(v.width) * v.height);
        render_job(v.shown, v.width, v.height).render(0, 1, image.data(), v.width, never);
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
