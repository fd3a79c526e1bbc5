// The main window's commands: the what-codes its menu items and other senders post to it.
#pragma once

#include <cstdint>

// An iteration code is the iteration count itself; 768 and 1024 have no menu item.
inline constexpr std::uint32_t MSG_ITER_2 = 2;
inline constexpr std::uint32_t MSG_ITER_4 = 4;
inline constexpr std::uint32_t MSG_ITER_8 = 8;
inline constexpr std::uint32_t MSG_ITER_16 = 16;
inline constexpr std::uint32_t MSG_ITER_32 = 32;
inline constexpr std::uint32_t MSG_ITER_64 = 64;
inline constexpr std::uint32_t MSG_ITER_128 = 128;
inline constexpr std::uint32_t MSG_ITER_256 = 256;
inline constexpr std::uint32_t MSG_ITER_384 = 384;
inline constexpr std::uint32_t MSG_ITER_512 = 512;
inline constexpr std::uint32_t MSG_ITER_768 = 768;
inline constexpr std::uint32_t MSG_ITER_1024 = 1024;

// A palette code minus MSG_PALETTE_0 is the palette number.
inline constexpr std::uint32_t MSG_PALETTE_0 = 96;
inline constexpr std::uint32_t MSG_PALETTE_1 = 97;
inline constexpr std::uint32_t MSG_PALETTE_2 = 98;
inline constexpr std::uint32_t MSG_PALETTE_3 = 99;

inline constexpr std::uint32_t MSG_TYPE_NONE = 2048;
inline constexpr std::uint32_t MSG_TYPE_LYAPUNOV = 2049;
inline constexpr std::uint32_t MSG_KILL_THREADS = 4096;
inline constexpr std::uint32_t MSG_ABOUT = 8192;

// The commands beyond these, which open panels, quit or step through the history, have
// four-character codes, far from the small ones.
inline constexpr std::uint32_t MSG_SAVE_IMAGE = 0x4b736176;     // 'Ksav'
inline constexpr std::uint32_t MSG_OPEN_IMAGE = 0x4b6f706e;     // 'Kopn'
inline constexpr std::uint32_t MSG_COPY_COMMAND = 0x4b637079;   // 'Kcpy'
inline constexpr std::uint32_t MSG_QUIT = 0x4b717569;           // 'Kqui'
inline constexpr std::uint32_t MSG_BACK = 0x4b62616b;           // 'Kbak'
inline constexpr std::uint32_t MSG_FORWARD = 0x4b667764;        // 'Kfwd'
inline constexpr std::uint32_t MSG_SHOW_COLOURS = 0x4b636f6c;   // 'Kcol': the Colours window
inline constexpr std::uint32_t MSG_FIT_TO_WINDOW = 0x4b666974;  // 'Kfit'
inline constexpr std::uint32_t MSG_FULL_SCREEN = 0x4b66756c;    // 'Kful'
inline constexpr std::uint32_t MSG_SHOW_CONTROLS = 0x4b63746c;  // 'Kctl': the Lyap controls
// View > Go To... and Iterations > Other..., which open the Go To dialog at its first field and at
// its iterations; the dialog sends MSG_GO_TO_ENTERED when OK takes its fields.
inline constexpr std::uint32_t MSG_GO_TO = 0x4b67746f;             // 'Kgto'
inline constexpr std::uint32_t MSG_GO_TO_ITERATIONS = 0x4b677469;  // 'Kgti'
inline constexpr std::uint32_t MSG_GO_TO_ENTERED = 0x4b677465;     // 'Kgte'
// The Sequence menu: a preset's code minus MSG_SEQUENCE_PRESET_0 is its place in
// sequence_presets(). The panel's fields send MSG_SEQUENCE_ENTERED and MSG_WARM_UP_ENTERED
// (view/show_bit.h), the Colours window MSG_COLOURING_EDITED and MSG_COLOURING_SET
// (view/colours_window.h).
inline constexpr std::uint32_t MSG_SEQUENCE_PRESET_0 = 12544;
