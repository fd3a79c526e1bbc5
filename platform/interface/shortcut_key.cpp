// Keyboard shortcuts: how a key pressed with its modifiers is matched against a command's key.
#include "platform/interface/shortcut_key.h"

namespace platform {
namespace {

std::int32_t folded(std::int32_t key) { return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key; }

}  // namespace

bool is_shortcut(std::int32_t key, std::uint32_t modifiers, std::int32_t shortcut,
                 std::uint32_t shortcut_modifiers) {
    return shortcut != 0 && folded(key) == folded(shortcut) &&
           (modifiers & shortcut_modifier_keys) == (shortcut_modifiers & shortcut_modifier_keys);
}

}  // namespace platform
