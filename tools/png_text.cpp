// Reading a PNG's text chunks through libpng, checking the whole file on the way, in bounded
// memory: libpng keeps no chunk itself, each text chunk is taken as it passes and every other
// ancillary chunk is checked and dropped.
#include "tools/png_text.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "tools/quoting.h"

namespace {

// What the images kestrova-render writes need, with room to spare: their text is a few hundred
// bytes, and their rows, at most 65536 pixels of 8 bytes, are the largest buffer read here.
constexpr png_uint_32 max_side = 65536;
constexpr std::size_t max_chunk = 256 * 1024;
constexpr std::size_t max_text = 256 * 1024;
// What an entry of the kept text costs besides its bytes, so that many empty chunks count too.
constexpr std::size_t entry_cost = 64;

// What a read has found so far, shared with libpng's callbacks. The messages are plain arrays,
// so that the callbacks that jump out of libpng allocate nothing.
struct read_state {
    explicit read_state(std::vector<png_text_entry> &kept) : text(kept) {}

    std::vector<png_text_entry> &text;
    std::size_t room = max_text;
    // Why a text chunk was refused, or empty; libpng's own message then says only that the
    // chunk callback failed.
    std::string refusal;
    bool text_too_large = false;
    char error[256] = "";
    char warning[256] = "";
};

struct file_closer {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

void on_error(png_structp png, png_const_charp message) {
    auto *state = static_cast<read_state *>(png_get_error_ptr(png));
    std::snprintf(state->error, sizeof(state->error), "%s", message);
    png_longjmp(png, 1);
}

// libpng refuses a too large IHDR with "Invalid IHDR data" after a warning that says why.
void on_warning(png_structp png, png_const_charp message) {
    auto *state = static_cast<read_state *>(png_get_error_ptr(png));
    std::snprintf(state->warning, sizeof(state->warning), "%s", message);
}

// libpng's own reader says only "Read Error"; a short file is the common case and is named.
void read_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto *in = static_cast<std::FILE *>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, in) != length) {
        png_error(png, std::ferror(in) ? std::strerror(errno) : "the file ends too soon");
    }
}

// Takes the NUL-terminated field at the start of `data` off it; false if there is no NUL.
bool take_field(std::string_view &data, std::string_view &field) {
    const std::size_t end = data.find('\0');
    if (end == std::string_view::npos) {
        return false;
    }
    field = data.substr(0, end);
    data.remove_prefix(end + 1);
    return true;
}

enum class inflated { whole, damaged, too_large };

// Inflates the zlib stream `in`, which must end where `in` does, into `out`, up to `room` bytes.
inflated inflate_text(std::string_view in, std::size_t room, std::string &out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        throw std::bad_alloc();
    }
    const std::unique_ptr<z_stream, int (*)(z_stream *)> end(&z, inflateEnd);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    for (;;) {
        char buffer[16384];
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof(buffer);
        const int status = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = sizeof(buffer) - z.avail_out;
        if (produced > room - out.size()) {
            return inflated::too_large;
        }
        out.append(buffer, produced);
        if (status == Z_STREAM_END) {
            return z.avail_in == 0 ? inflated::whole : inflated::damaged;
        }
        if (status != Z_OK) {
            return inflated::damaged;
        }
    }
}

// Keeps the keyword and text of a tEXt, zTXt or iTXt chunk's data; returns why the chunk is
// refused, or an empty string.
std::string take_text(read_state &state, std::string_view type, std::string_view data) {
    std::string_view keyword;
    if (!take_field(data, keyword) || keyword.empty() || keyword.size() > 79) {
        return "a text chunk without a keyword of 1 to 79 bytes";
    }
    bool compressed = type == "zTXt";
    if (compressed) {
        if (data.empty() || data.front() != 0) {
            return "an unknown compression method";
        }
        data.remove_prefix(1);
    } else if (type == "iTXt") {
        std::string_view language;
        std::string_view translated;
        if (data.size() < 2 || (data[0] != 0 && data[0] != 1) || data[1] != 0) {
            return "an unknown compression flag or method";
        }
        compressed = data[0] == 1;
        data.remove_prefix(2);
        if (!take_field(data, language) || !take_field(data, translated)) {
            return "an international text chunk without its language fields";
        }
    }
    const std::size_t cost = keyword.size() + entry_cost;
    std::string value;
    inflated result = inflated::whole;
    if (cost > state.room) {
        result = inflated::too_large;
    } else if (compressed) {
        result = inflate_text(data, state.room - cost, value);
    } else if (data.size() > state.room - cost) {
        result = inflated::too_large;
    } else {
        value = data;
    }
    if (result == inflated::too_large) {
        state.text_too_large = true;
        return "its text chunks hold over 256 KiB";
    }
    if (result == inflated::damaged) {
        return "a damaged compressed text";
    }
    state.room -= cost + value.size();
    state.text.emplace_back(keyword, std::move(value));
    return {};
}

// libpng hands every ancillary chunk here but tRNS, its CRC checked; the text ones are kept,
// the others dropped. A refusal makes libpng stop with an error.
int on_chunk(png_structp png, png_unknown_chunkp chunk) {
    auto *state = static_cast<read_state *>(png_get_user_chunk_ptr(png));
    const std::string_view type(reinterpret_cast<const char *>(chunk->name), 4);
    if (type != "tEXt" && type != "zTXt" && type != "iTXt") {
        return 1;
    }
    try {
        const std::string_view data(reinterpret_cast<const char *>(chunk->data), chunk->size);
        const std::string refusal = take_text(*state, type, data);
        if (!refusal.empty()) {
            state->refusal = state->text_too_large ? refusal : std::string(type) + ": " + refusal;
        }
    } catch (const std::bad_alloc &) {
        state->refusal = "out of memory";
    }
    return state->refusal.empty() ? 1 : -1;
}

// Decodes every row into `row` and gathers the text chunks from before and after the image
// data, or returns false with `state` saying why. `row` and `state` live in the caller, and no
// local here changes after setjmp, so the jump back finds every value as it was and skips no
// destructor.
bool decode_png(std::FILE *in, std::vector<unsigned char> &row, read_state &state,
                const png_row_reader &rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    png_infop end_info = info == nullptr ? nullptr : png_create_info_struct(png);
    if (end_info == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::snprintf(state.error, sizeof(state.error), "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, &end_info);
        return false;
    }
    png_set_read_fn(png, in, read_bytes);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, max_side, max_side);
    png_set_chunk_malloc_max(png, max_chunk);
    // 1 leaves libpng room for no chunk of its own: on_chunk takes them all as they pass.
    png_set_chunk_cache_max(png, 1);
    // A chunk damaged or out of place, a CRC that does not match: the image is refused.
    png_set_benign_errors(png, 0);
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_read_user_chunk_fn(png, &state, on_chunk);
    png_read_info(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    if (rows.header &&
        !rows.header(static_cast<int>(png_get_image_width(png, info)), static_cast<int>(height),
                     png_get_channels(png, info), png_get_bit_depth(png, info), passes > 1)) {
        png_error(png, "stopped by its reader");
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row.data(), nullptr);
            if (passes == 1 && rows.row && !rows.row(row.data())) {
                png_error(png, "stopped by its reader");
            }
        }
    }
    png_read_end(png, end_info);
    png_destroy_read_struct(&png, &info, &end_info);
    return true;
}

}  // namespace

png_text_outcome read_png_text(const std::string &path) {
    const std::unique_ptr<std::FILE, file_closer> in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        return {{}, "cannot read " + quoted(path, quoted_name_limit) + ": " + std::strerror(errno)};
    }
    return read_png_text(in.get(), path);
}

png_text_outcome read_png_text(std::FILE *in, const std::string &name) {
    return read_png_text(in, name, png_row_reader{});
}

png_text_outcome read_png_text(std::FILE *in, const std::string &name, const png_row_reader &rows) {
    png_text_outcome outcome;
    const std::string image = quoted(name, quoted_name_limit);
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, sizeof(signature), in) != sizeof(signature) ||
        png_sig_cmp(signature, 0, sizeof(signature)) != 0) {
        outcome.error = std::ferror(in) ? "cannot read " + image + ": " + std::strerror(errno)
                                        : image + " is not a PNG image";
        return outcome;
    }
    std::vector<unsigned char> row;
    read_state state(outcome.text);
    if (decode_png(in, row, state, rows)) {
        return outcome;
    }
    outcome.text.clear();
    const bool over_limit = std::strstr(state.warning, "user limit") != nullptr;
    const std::string reason = !state.refusal.empty() ? state.refusal
                               : over_limit           ? state.warning
                                                      : state.error;
    if (over_limit || state.text_too_large || std::strstr(state.error, "too large") != nullptr) {
        outcome.error = image + " is larger than any image kestrova-render writes (" + reason + ")";
    } else {
        outcome.error = image + " is a damaged PNG image (" + reason + ")";
    }
    return outcome;
}
