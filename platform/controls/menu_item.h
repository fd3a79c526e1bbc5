// BMenuItem: one labelled entry of a menu, with the message it delivers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/app/message.h"

class BMenu;

class BMenuItem {
public:
    // Takes ownership of message. Shortcuts are accepted and ignored.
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

private:
    friend class BMenu;
    std::string label_;
    std::unique_ptr<BMessage> message_;
    BMenu *submenu_ = nullptr;
    BMenu *menu_ = nullptr;
    bool marked_ = false;
    bool enabled_ = true;
};
