// BMenu: the items of a menu, their radio marks, and the window that gets their messages.
#include "platform/controls/menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/controls/look.h"
#include "platform/controls/menu_item.h"

// Holds the items as an ordered list of owned pointers and keeps the back pointers that join
// items, submenus and parent menus into a tree. AddItem sets those links and RemoveItem clears
// them; FindItem and FindShortcut walk down the tree in list order, while TargetWindow climbs
// supermenu_ to the top. Marks live in the items, which report a new one through item_marked so
// that radio mode can clear the rest. The frames of the pop-up are computed from the labels and
// the font each time they are asked for, so nothing has to be updated when items change.
BMenu::BMenu(const char *name, menu_layout layout)
    : BView(BRect(0, 0, 0, 0), name, B_FOLLOW_NONE, B_WILL_DRAW), layout_(layout) {
    platform::look::prepare(*this);
}

BMenu::BMenu(BRect frame, const char *name, std::uint32_t resizing_mode, std::uint32_t flags,
             menu_layout layout)
    : BView(frame, name, resizing_mode, flags), layout_(layout) {
    platform::look::prepare(*this);
}

BMenu::~BMenu() {
    for (BMenuItem *item : items_) delete item;
}

bool BMenu::AddItem(BMenuItem *item) {
    if (item == nullptr) return false;
    item->menu_ = this;
    if (item->submenu_ != nullptr) item->submenu_->supermenu_ = this;
    items_.push_back(item);
    // An item marked before it had a menu told no one, so its mark is reported now; in radio mode
    // the newcomer takes the mark from the others.
    if (item->marked_) item_marked(item);
    return true;
}

bool BMenu::AddItem(BMenu *submenu) {
    if (submenu == nullptr) return false;
    return AddItem(new BMenuItem(submenu));
}

BMenuItem *BMenu::RemoveItem(std::int32_t index) {
    if (index < 0 || index >= CountItems()) return nullptr;
    BMenuItem *item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    item->menu_ = nullptr;
    // Without this the submenu's TargetWindow would still climb into a menu that no longer holds
    // it.
    if (item->submenu_ != nullptr) item->submenu_->supermenu_ = nullptr;
    return item;
}

std::int32_t BMenu::CountItems() const { return static_cast<std::int32_t>(items_.size()); }

BMenuItem *BMenu::ItemAt(std::int32_t index) const {
    if (index < 0 || index >= CountItems()) return nullptr;
    return items_[static_cast<std::size_t>(index)];
}

// Depth first: an item's own label is compared before its submenu is searched, and that submenu
// before the next item. The label must not be null, since strcmp reads it.
BMenuItem *BMenu::FindItem(const char *label) const {
    for (BMenuItem *item : items_) {
        if (std::strcmp(item->Label(), label) == 0) return item;
        if (item->Submenu() != nullptr) {
            if (BMenuItem *found = item->Submenu()->FindItem(label)) return found;
        }
    }
    return nullptr;
}

BMenuItem *BMenu::FindMarked() const {
    for (BMenuItem *item : items_) {
        if (item->IsMarked()) return item;
    }
    return nullptr;
}

BMenuItem *BMenu::FindShortcut(std::int32_t key, std::uint32_t modifiers) const {
    for (BMenuItem *item : items_) {
        if (item->Submenu() != nullptr) {
            if (BMenuItem *found = item->Submenu()->FindShortcut(key, modifiers)) return found;
        } else if (item->IsEnabled() && item->MatchesShortcut(key, modifiers)) {
            return item;
        }
    }
    return nullptr;
}

std::int32_t BMenu::IndexOf(const BMenuItem *item) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == item) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void BMenu::SetRadioMode(bool on) {
    radio_mode_ = on;
    // A menu switched to radio mode keeps only its first mark.
    if (on) {
        // radio_mode_ has to be set before this call, because item_marked returns at once while it
        // is off.
        if (BMenuItem *first = FindMarked()) item_marked(first);
    }
}

bool BMenu::IsRadioMode() const { return radio_mode_; }

menu_layout BMenu::Layout() const { return layout_; }

BWindow *BMenu::TargetWindow() const {
    const BMenu *top = this;
    while (top->supermenu_ != nullptr) top = top->supermenu_;
    return top->Window();
}

void BMenu::item_marked(BMenuItem *item) {
    if (!radio_mode_) return;
    for (BMenuItem *other : items_) {
        if (other != item) other->marked_ = false;
    }
}

// Edges are inclusive and a one pixel border surrounds the rows. With rows 20 high, index 2 runs
// from 41 to 60 and index 3 starts at 61. The index is not checked against the items.
BRect BMenu::ItemFrame(std::int32_t index) const {
    namespace look = platform::look;
    const float height = look::line_height(*this) + 2.0f * look::item_padding;
    float widest = 0.0f;
    float widest_shortcut = 0.0f;
    for (const BMenuItem *item : items_) {
        widest = std::max(widest, StringWidth(item->Label()));
        widest_shortcut = std::max(widest_shortcut, StringWidth(item->ShortcutLabel().c_str()));
    }
    // Shortcuts stand in a column of their own at the right, a gap after the longest label.
    if (widest_shortcut > 0.0f) widest += look::shortcut_gap + widest_shortcut;
    const float width = std::ceil(look::mark_column + widest + look::item_right_space);
    const float top = 1.0f + static_cast<float>(index) * height;
    return {1.0f, top, width, top + height - 1.0f};
}

BRect BMenu::PopUpBounds() const {
    // An empty menu is measured as if it had one row, so the index never drops to -1.
    const BRect last = ItemFrame(std::max<std::int32_t>(CountItems(), 1) - 1);
    return {0.0f, 0.0f, last.right + 1.0f, last.bottom + 1.0f};
}
