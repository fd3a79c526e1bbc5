// Reading a PNG's text chunks through libpng, in bounded memory: libpng keeps no chunk itself,
// each text chunk is taken as it passes and every other ancillary chunk is checked and dropped.
// libpng's png_read_info stops at the first image data chunk, having read only its length and
// type, so the text alone costs no decompression, however large the image.
#include "tools/png_text.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "tools/file_pointer.h"
#include "tools/quoting.h"

namespace {

// What the images kestrova-render writes need, with room to spare: their text is a few hundred
// bytes, and their rows, at most 65536 pixels of 8 bytes, are the largest buffer read here.
constexpr png_uint_32 max_side = 65536;
constexpr std::size_t max_chunk = 256 * 1024;
constexpr std::size_t max_text = 256 * 1024;
constexpr std::size_t max_head = 4 * 1024 * 1024;
// What an entry of the kept text costs besides its bytes, so that many empty chunks count too.
constexpr std::size_t entry_cost = 64;

// What a read has found so far, shared with libpng's callbacks, and where its bytes come from.
// The messages are plain arrays, so that the callbacks that jump out of libpng allocate nothing.
struct read_state {
    read_state(std::FILE *from, std::string_view again, std::string *keep,
               std::vector<png_text_entry> &kept)
        : in(from), replay(again), taken(keep), text(kept) {}

    std::FILE *in;
    // Read before `in`, and their count read so far.
    std::string_view replay;
    std::size_t replayed = 0;
    // Where the bytes read from `in` go, or null.
    std::string *taken;
    // The bytes before the image data, while it has not started.
    std::size_t head = 0;
    bool in_image_data = false;

    std::vector<png_text_entry> &text;
    std::size_t room = max_text;
    // Why a chunk was refused, or empty; libpng's own message then says only that the chunk
    // callback failed.
    std::string refusal;
    bool text_too_large = false;
    bool head_too_large = false;
    bool unknown_critical = false;
    char error[256] = "";
    char warning[256] = "";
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

// Up to `length` bytes into `data`, the replayed ones first; the count read.
std::size_t take(read_state &state, unsigned char *data, std::size_t length) {
    const std::size_t again = std::min(length, state.replay.size() - state.replayed);
    if (again > 0) {
        std::memcpy(data, state.replay.data() + state.replayed, again);
        state.replayed += again;
    }
    const std::size_t fresh = std::fread(data + again, 1, length - again, state.in);
    if (state.taken != nullptr) {
        state.taken->append(reinterpret_cast<const char *>(data) + again, fresh);
    }
    return again + fresh;
}

// libpng's own reader says only "Read Error"; a short file is the common case and is named.
void read_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto *state = static_cast<read_state *>(png_get_io_ptr(png));
    if (!state->in_image_data) {
        state->head += length;
        if (state->head > max_head) {
            state->head_too_large = true;
            png_error(png, "over 4 MiB of chunks before the image data");
        }
    }
    if (take(*state, data, length) != length) {
        png_error(png, std::ferror(state->in) ? std::strerror(errno) : "the file ends too soon");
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

// libpng hands here every ancillary chunk but tRNS, and every critical chunk it does not know,
// its CRC checked; the text ones before the image data are kept, the other ancillary ones
// dropped. A critical chunk may change what the image means, so one unknown is refused. A
// refusal makes libpng stop with an error.
int on_chunk(png_structp png, png_unknown_chunkp chunk) {
    auto *state = static_cast<read_state *>(png_get_user_chunk_ptr(png));
    const std::string_view type(reinterpret_cast<const char *>(chunk->name), 4);
    // Bit 5 of the first letter, lower case, marks an ancillary chunk.
    if ((chunk->name[0] & 0x20) == 0) {
        state->unknown_critical = true;
        state->refusal = std::string(type);
        return -1;
    }
    if (state->in_image_data || (type != "tEXt" && type != "zTXt" && type != "iTXt")) {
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

// Reads the chunks up to the image data, `header` from the first, then, if `rows` is not null,
// decodes every row into `row` and reads the file to its end; or returns false with `state`
// saying why. `row`, `header` and `state` live in the caller, and no local here changes after
// setjmp, so the jump back finds every value as it was and skips no destructor.
bool decode_png(std::vector<unsigned char> &row, png_header &header, read_state &state,
                const png_row_reader *rows) {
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
    png_set_read_fn(png, &state, read_bytes);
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
    state.in_image_data = true;
    // A palette image is read as the colours it indexes, with alpha if it holds a tRNS chunk.
    const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    const bool alpha = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header = {static_cast<int>(png_get_image_width(png, info)),
              static_cast<int>(png_get_image_height(png, info)),
              indexed ? (alpha ? 4 : 3) : png_get_channels(png, info),
              indexed ? 8 : png_get_bit_depth(png, info),
              png_get_interlace_type(png, info) != PNG_INTERLACE_NONE};
    if (rows != nullptr) {
        if (rows->header && !rows->header(header)) {
            png_error(png, "stopped by its reader");
        }
        if (indexed) {
            png_set_palette_to_rgb(png);
        }
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        row.resize(png_get_rowbytes(png, info));
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < header.height; ++y) {
                png_read_row(png, row.data(), nullptr);
                if (passes == 1 && rows->row && !rows->row(row.data())) {
                    png_error(png, "stopped by its reader");
                }
            }
        }
        png_read_end(png, end_info);
    }
    png_destroy_read_struct(&png, &info, &end_info);
    return true;
}

// The text, or why the file is refused, read as decode_png reads it.
png_text_outcome read_png(read_state &state, const std::string &name, const png_row_reader *rows) {
    png_text_outcome outcome;
    const std::string image = quoted(name, quoted_name_limit);
    unsigned char signature[8] = {};
    if (take(state, signature, sizeof(signature)) != sizeof(signature) ||
        png_sig_cmp(signature, 0, sizeof(signature)) != 0) {
        outcome.error = std::ferror(state.in) ? "cannot read " + image + ": " + std::strerror(errno)
                                              : image + " is not a PNG image";
        return outcome;
    }
    std::vector<unsigned char> row;
    if (decode_png(row, outcome.header, state, rows)) {
        outcome.text = std::move(state.text);
        return outcome;
    }
    outcome.header = {};
    const bool over_limit = std::strstr(state.warning, "user limit") != nullptr;
    const std::string reason = !state.refusal.empty() ? state.refusal
                               : over_limit           ? state.warning
                                                      : state.error;
    if (state.unknown_critical) {
        outcome.error = image + " holds the critical chunk " + quoted(reason) +
                        ", which this reader does not know, so it cannot read the image";
    } else if (over_limit || state.text_too_large || state.head_too_large ||
               std::strstr(state.error, "too large") != nullptr) {
        outcome.error = image + " is larger than any image kestrova-render writes (" + reason + ")";
    } else {
        outcome.error = image + " is a damaged PNG image (" + reason + ")";
    }
    return outcome;
}

}  // namespace

png_text_outcome read_png_text(const std::string &path) {
    const file_pointer in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        return {
            {}, {}, "cannot read " + quoted(path, quoted_name_limit) + ": " + std::strerror(errno)};
    }
    return read_png_text(in.get(), path);
}

png_text_outcome read_png_text(std::FILE *in, const std::string &name, std::string *taken) {
    std::vector<png_text_entry> text;
    read_state state(in, {}, taken, text);
    return read_png(state, name, nullptr);
}

png_text_outcome read_png_image(std::FILE *in, const std::string &name, const png_row_reader &rows,
                                std::string_view taken) {
    std::vector<png_text_entry> text;
    read_state state(in, taken, nullptr, text);
    return read_png(state, name, &rows);
}
