// libFuzzer target for --from on the bytes of a PNG: the real reader and the view parser must
// give good options or one short printable line saying what is wrong with the file, in bounded
// memory: whatever the file declares, no allocation of more than 16 MB stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz/option_checks.h"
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
    std::fclose(in);
    return 0;
}
