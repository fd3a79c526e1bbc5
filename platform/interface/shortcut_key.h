// Keyboard shortcuts: how a key pressed with its modifiers is matched against a command's key.
#pragma once

#include <cstdint>

#include "platform/interface/interface_defs.h"

namespace platform {

// The modifiers a shortcut is told apart by; others (Caps Lock, say) do not count.
inline constexpr std::uint32_t shortcut_modifier_keys = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY;

// Whether key, pressed with modifiers, is the shortcut: the same key (a letter in either case)
// and the same of Shift, Alt and Ctrl; Shift does not count for a character that is not a
// letter (+, -, a digit), which the layout may or may not type with it.
bool is_shortcut(std::int32_t key, std::uint32_t modifiers, std::int32_t shortcut,
                 std::uint32_t shortcut_modifiers);

}  // namespace platform
