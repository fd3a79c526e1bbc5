// The input vocabulary that backends report and windows hear: mouse buttons, modifier keys and
// the codes of the keys that arrive as characters; and the pointer's shapes that views ask for.
#pragma once

#include <cstdint>

// Mouse buttons.
inline constexpr std::uint32_t B_PRIMARY_MOUSE_BUTTON = 1;
inline constexpr std::uint32_t B_SECONDARY_MOUSE_BUTTON = 2;
inline constexpr std::uint32_t B_TERTIARY_MOUSE_BUTTON = 4;

// Modifier keys, as modifiers() reports them.
inline constexpr std::uint32_t B_SHIFT_KEY = 0x00000001;
inline constexpr std::uint32_t B_COMMAND_KEY = 0x00000002;
inline constexpr std::uint32_t B_CONTROL_KEY = 0x00000004;

// Keys that arrive as B_KEY_DOWN characters.
inline constexpr std::int32_t B_BACKSPACE = 0x08;
inline constexpr std::int32_t B_ENTER = 0x0a;
inline constexpr std::int32_t B_SPACE = 0x20;
inline constexpr std::int32_t B_ESCAPE = 0x1b;
inline constexpr std::int32_t B_LEFT_ARROW = 0x1c;
inline constexpr std::int32_t B_RIGHT_ARROW = 0x1d;
inline constexpr std::int32_t B_UP_ARROW = 0x1e;
inline constexpr std::int32_t B_DOWN_ARROW = 0x1f;
inline constexpr std::int32_t B_TAB = 0x09;
inline constexpr std::int32_t B_DELETE = 0x7f;
inline constexpr std::int32_t B_HOME = 0x01;
inline constexpr std::int32_t B_END = 0x04;
inline constexpr std::int32_t B_PAGE_UP = 0x0b;
inline constexpr std::int32_t B_PAGE_DOWN = 0x0c;
// The function keys F1 to F12, B_F1_KEY + 0 to B_F1_KEY + 11: control codes that no other key
// brings, which text fields pass by as they do every code below Space.
inline constexpr std::int32_t B_F1_KEY = 0x0e;
inline constexpr std::int32_t B_F11_KEY = B_F1_KEY + 10;
inline constexpr std::int32_t B_F12_KEY = B_F1_KEY + 11;

// The pointer's shapes a view can ask for while the pointer is over it.
enum BCursorID : std::int32_t {
    B_CURSOR_ID_SYSTEM_DEFAULT = 0,  // the desktop's arrow
    B_CURSOR_ID_GRAB = 1,            // an open hand: what is under it can be dragged
    B_CURSOR_ID_GRABBING = 2,        // a closed hand: it is being dragged
    B_CURSOR_ID_CROSS_HAIR = 3,      // for pointing at a pixel
};
