// BMenuItem: a menu entry's label, message, mark and state.
#include "platform/controls/menu_item.h"

#include <cctype>
#include <string>

#include "platform/controls/menu.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/shortcut_key.h"

// Keeps what a menu shows and sends for one entry: a copied label, an owned message or submenu,
// the mark, the enabled state and the shortcut. Modifiers are masked once here, so MatchesShortcut
// and ShortcutLabel work from the same bits. The mark is the one state shared with the menu, which
// clears it directly when a sibling is marked.
BMenuItem::BMenuItem(const char *label, BMessage *message, char shortcut, std::uint32_t modifiers)
    : label_(label != nullptr ? label : ""),
      message_(message),
      shortcut_(shortcut),
      shortcut_modifiers_(modifiers & platform::shortcut_modifier_keys) {}

BMenuItem::BMenuItem(BMenu *submenu) : label_(submenu->Name()), submenu_(submenu) {}

BMenuItem::~BMenuItem() { delete submenu_; }

const char *BMenuItem::Label() const { return label_.c_str(); }

BMessage *BMenuItem::Message() const { return message_.get(); }

BMenu *BMenuItem::Submenu() const { return submenu_; }

BMenu *BMenuItem::Menu() const { return menu_; }

void BMenuItem::SetMarked(bool marked) {
    marked_ = marked;
    // marked_ is set first and item_marked passes over this item. Unmarking tells no one, so a
    // radio menu can be left with no mark.
    if (marked && menu_ != nullptr) menu_->item_marked(this);
}

bool BMenuItem::IsMarked() const { return marked_; }

void BMenuItem::SetEnabled(bool enabled) { enabled_ = enabled; }

bool BMenuItem::IsEnabled() const { return enabled_; }

char BMenuItem::Shortcut(std::uint32_t *modifiers) const {
    if (modifiers != nullptr) *modifiers = shortcut_modifiers_;
    return shortcut_;
}

std::string BMenuItem::ShortcutLabel() const {
    if (shortcut_ == 0) return {};
    std::string label;
    if (shortcut_modifiers_ & B_CONTROL_KEY) label += "Ctrl+";
    if (shortcut_modifiers_ & B_COMMAND_KEY) label += "Alt+";
    if (shortcut_modifiers_ & B_SHIFT_KEY) label += "Shift+";
    switch (shortcut_) {
        case B_LEFT_ARROW:
            return label + "Left";
        case B_RIGHT_ARROW:
            return label + "Right";
        case B_UP_ARROW:
            return label + "Up";
        case B_DOWN_ARROW:
            return label + "Down";
        default:
            // Function keys are numbered from B_F1_KEY: a key four above it gives 4 + 1, shown as
            // F5.
            if (shortcut_ >= B_F1_KEY && shortcut_ <= B_F12_KEY)
                return label + "F" + std::to_string(shortcut_ - B_F1_KEY + 1);
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF.
            return label + static_cast<char>(std::toupper(static_cast<unsigned char>(shortcut_)));
    }
}

bool BMenuItem::MatchesShortcut(std::int32_t key, std::uint32_t modifiers) const {
    return platform::is_shortcut(key, modifiers, shortcut_, shortcut_modifiers_);
}
