// BMenu: a list of items shown as a pop-up when its title in a menu bar is clicked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/interface/view.h"

class BMenuItem;

enum menu_layout : std::int32_t {
    B_ITEMS_IN_ROW = 0,
    B_ITEMS_IN_COLUMN = 1,
    B_ITEMS_IN_MATRIX = 2
};

class BMenu : public BView {
  public:
    BMenu(const char *name, menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BMenu() override;  // deletes its items and their submenus

    bool AddItem(BMenuItem *item);  // at the end; the menu owns it
    bool AddItem(BMenu *submenu);   // at the end, as an item that opens it
    // Takes the item at index out of the menu and hands it to the caller; null if there is none.
    // A pop-up open at the time shows what it showed when it opened.
    BMenuItem *RemoveItem(std::int32_t index);
    std::int32_t CountItems() const;
    BMenuItem *ItemAt(std::int32_t index) const;
    BMenuItem *FindItem(const char *label) const;
    BMenuItem *FindMarked() const;
    // The enabled item, here or in a submenu, whose shortcut a key with modifiers is; or null.
    BMenuItem *FindShortcut(std::int32_t key, std::uint32_t modifiers) const;
    std::int32_t IndexOf(const BMenuItem *item) const;

    void SetRadioMode(bool on);
    bool IsRadioMode() const;
    menu_layout Layout() const;

    // The window whose MessageReceived gets the items' messages (the bar's window).
    BWindow *TargetWindow() const;

    // Where item index lies in the menu's pop-up, in the pop-up's coordinates, and the size of
    // the whole pop-up; measured with the shared look's font.
    BRect ItemFrame(std::int32_t index) const;
    BRect PopUpBounds() const;

  protected:
    // For menus that are views in their own right (the bar).
    BMenu(BRect frame, const char *name, std::uint32_t resizing_mode, std::uint32_t flags,
          menu_layout layout);

    friend class BMenuItem;
    void item_marked(BMenuItem *item);

    std::vector<BMenuItem *> items_;
    menu_layout layout_;
    bool radio_mode_ = false;
    BMenu *supermenu_ = nullptr;
};
