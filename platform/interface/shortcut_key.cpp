// Keyboard shortcuts: how a key pressed with its modifiers is matched against a command's key.
#include "platform/interface/shortcut_key.h"

namespace platform {
namespace {

std::int32_t folded(std::int32_t key) { return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key; }

}  // namespace

bool is_shortcut(std::int32_t key, std::uint32_t modifiers, std::int32_t shortcut,
                 std::uint32_t shortcut_modifiers) {
    // A character other than a letter says itself whether Shift was needed for it, which
    // depends on the keyboard's layout ('+' is Shift and = on some, a key of its own on others).
    const bool letter = folded(shortcut) >= 'a' && folded(shortcut) <= 'z';
    const bool symbol = shortcut > B_SPACE && shortcut != B_DELETE && !letter;
    const std::uint32_t counted = shortcut_modifier_keys & ~(symbol ? B_SHIFT_KEY : 0u);
    return shortcut != 0 && folded(key) == folded(shortcut) &&
           (modifiers & counted) == (shortcut_modifiers & counted);
}

}  // namespace platform
