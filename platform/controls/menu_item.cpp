// BMenuItem: a menu entry's label, message, mark and state.
#include "platform/controls/menu_item.h"

#include "platform/controls/menu.h"

BMenuItem::BMenuItem(const char *label, BMessage *message, char, std::uint32_t)
    : label_(label != nullptr ? label : ""), message_(message) {}

BMenuItem::BMenuItem(BMenu *submenu) : label_(submenu->Name()), submenu_(submenu) {}

BMenuItem::~BMenuItem() { delete submenu_; }

const char *BMenuItem::Label() const { return label_.c_str(); }

BMessage *BMenuItem::Message() const { return message_.get(); }

BMenu *BMenuItem::Submenu() const { return submenu_; }

BMenu *BMenuItem::Menu() const { return menu_; }

void BMenuItem::SetMarked(bool marked) {
    marked_ = marked;
    if (marked && menu_ != nullptr) menu_->item_marked(this);
}

bool BMenuItem::IsMarked() const { return marked_; }

void BMenuItem::SetEnabled(bool enabled) { enabled_ = enabled; }

bool BMenuItem::IsEnabled() const { return enabled_; }
