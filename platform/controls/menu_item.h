// BMenuItem: one labelled entry of a menu, with the message it delivers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/app/message.h"

class BMenu;

class BMenuItem {
  public:
    // Takes ownership of message. A shortcut is a key (a letter, either case, or an arrow such as
    // B_LEFT_ARROW) pressed with exactly the given modifiers (B_CONTROL_KEY for Ctrl,
    // B_COMMAND_KEY for Alt, B_SHIFT_KEY); while no menu is open, it sends the item's message as
    // picking the item does. No shortcut (0) means none.
    BMenuItem(const char *label, BMessage *message, char shortcut = 0, std::uint32_t modifiers = 0);
    // An item that opens a submenu; the menu bar's titles are such items.
    explicit BMenuItem(BMenu *submenu);
    virtual ~BMenuItem();

    const char *Label() const;
    BMessage *Message() const;
    BMenu *Submenu() const;
    BMenu *Menu() const;  // the menu that holds the item

    // In a menu in radio mode, marking an item unmarks the others.
    void SetMarked(bool marked);
    bool IsMarked() const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const;

    // The shortcut's key, 0 for none, and its modifiers.
    char Shortcut(std::uint32_t *modifiers = nullptr) const;
    // The shortcut as the menu shows it, "Ctrl+Shift+C" or "Alt+Left"; empty for none.
    std::string ShortcutLabel() const;
    // Whether a key pressed with modifiers is this item's shortcut.
    bool MatchesShortcut(std::int32_t key, std::uint32_t modifiers) const;

  private:
    friend class BMenu;
    std::string label_;
    std::unique_ptr<BMessage> message_;
    BMenu *submenu_ = nullptr;
    BMenu *menu_ = nullptr;
    bool marked_ = false;
    bool enabled_ = true;
    char shortcut_ = 0;
    std::uint32_t shortcut_modifiers_ = 0;
};
