// Constants and small types shared by windows, views and controls: colours, patterns, drawing
// modes, resizing modes, view flags, and the input vocabulary of platform/display/input_codes.h.
#pragma once

#include <cstdint>

#include "platform/display/input_codes.h"

struct rgb_color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    constexpr bool operator==(const rgb_color &) const = default;
};

// An 8 x 8 bit pattern; only the solid ones are used.
struct pattern {
    std::uint8_t data[8];
};
inline constexpr pattern B_SOLID_HIGH{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
inline constexpr pattern B_SOLID_LOW{{0, 0, 0, 0, 0, 0, 0, 0}};

enum drawing_mode : std::int32_t {
    B_OP_COPY = 0,
    B_OP_OVER = 1,
    B_OP_INVERT = 3,
};

enum color_space : std::int32_t {
    B_NO_COLOR_SPACE = 0,
    B_COLOR_8_BIT = 4,
    B_RGB32 = 8,
};

// Resizing modes: which of the parent's edges each of the view's edges follows.
inline constexpr std::uint32_t B_FOLLOW_NONE = 0;
inline constexpr std::uint32_t B_FOLLOW_LEFT = 0x0202;
inline constexpr std::uint32_t B_FOLLOW_RIGHT = 0x0404;
inline constexpr std::uint32_t B_FOLLOW_LEFT_RIGHT = 0x0204;
inline constexpr std::uint32_t B_FOLLOW_H_CENTER = 0x0808;
inline constexpr std::uint32_t B_FOLLOW_TOP = 0x1010;
inline constexpr std::uint32_t B_FOLLOW_BOTTOM = 0x2020;
inline constexpr std::uint32_t B_FOLLOW_TOP_BOTTOM = 0x1020;
inline constexpr std::uint32_t B_FOLLOW_V_CENTER = 0x4040;
inline constexpr std::uint32_t B_FOLLOW_ALL_SIDES = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM;

// View flags.
inline constexpr std::uint32_t B_FULL_UPDATE_ON_RESIZE = 0x80000000u;
inline constexpr std::uint32_t B_WILL_DRAW = 0x20000000u;
inline constexpr std::uint32_t B_PULSE_NEEDED = 0x10000000u;
inline constexpr std::uint32_t B_NAVIGABLE = 0x08000000u;
inline constexpr std::uint32_t B_FRAME_EVENTS = 0x04000000u;

enum orientation : std::int32_t { B_HORIZONTAL = 0, B_VERTICAL = 1 };

// Control values.
inline constexpr std::int32_t B_CONTROL_OFF = 0;
inline constexpr std::int32_t B_CONTROL_ON = 1;

// The modifier keys held now, as the display last reported them.
std::uint32_t modifiers();
// Whether the key (its B_KEY_DOWN character: B_SPACE, 'a', B_LEFT_ARROW, ...) is held now, as
// the display last reported it: for keys that act as a modifier during a drag, such as Space.
bool key_held(std::int32_t key);

// Per-character adjustment of DrawString; the program passes none.
struct escapement_delta {
    float nonspace = 0.0f;
    float space = 0.0f;
};

// The font's vertical measures, in pixels.
struct font_height {
    float ascent = 0.0f;
    float descent = 0.0f;
    float leading = 0.0f;
};
