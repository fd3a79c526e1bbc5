// libFuzzer target for --from on the bytes of a PNG: the real reader and the view parser must
// give good options or one short printable line saying what is wrong with the file, in bounded
// memory: whatever the file declares, no allocation of more than 16 MB stops the run. The same
// bytes are then read whole, as --stitch reads a band, from the start and from where the read of
// the text stopped: both alike, and whole only where the text alone is sound and the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/option_checks.h"
#include "tools/png_text.h"
#include "tools/render_options.h"
#include "tools/view_parameters.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static std::vector<char *> args(*argv, *argv + *argc);
    static char malloc_limit[] = "-malloc_limit_mb=16";
    args.insert(args.begin() + 1, malloc_limit);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // fmemopen wants at least one byte; an empty file is the same as one cut before its first.
    static const std::uint8_t nothing = 0;
    std::FILE *in = fmemopen(const_cast<std::uint8_t *>(size == 0 ? &nothing : data),
                             size == 0 ? 1 : size, "rb");
    require(in != nullptr, "fmemopen failed");
    if (size == 0) {
        std::fgetc(in);
    }
    const view_loader from_bytes = [in](const std::string &name) {
        return read_stored_view(in, name);
    };
    check_outcome(parse_render_options({"--from", "fuzz.png", "out.png"}, 8, from_bytes));

    std::rewind(in);
    std::string taken;
    const png_text_outcome head = read_png_text(in, "fuzz.png", &taken);
    int rows_read = 0;
    png_header declared;
    const png_row_reader rows{[&](const png_header &header) {
                                  declared = header;
                                  return true;
                              },
                              [&](const unsigned char *) { return ++rows_read > 0; }};
    const png_text_outcome on = read_png_image(in, "fuzz.png", rows, taken);
    const int rows_on = rows_read;
    std::rewind(in);
    rows_read = 0;
    const png_text_outcome whole = read_png_image(in, "fuzz.png", rows);
    std::fclose(in);
    require(on.error == whole.error && on.text == whole.text && rows_on == rows_read,
            "a read on from the text differs from a read from the start");
    require(rows_read <= declared.height, "more rows than the header declares");
    if (whole.error.empty()) {
        require(head.error.empty() && head.text == whole.text &&
                    head.header.width == whole.header.width &&
                    head.header.height == whole.header.height,
                "a whole image whose text alone reads otherwise");
    }
    for (const png_text_outcome *outcome : {&head, &whole}) {
        require(outcome->error.size() <= 2048, "an error of more than 2048 bytes");
        for (const char c : outcome->error) {
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
                    "an error with a raw control character");
        }
    }
    return 0;
}
