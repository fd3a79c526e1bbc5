// BClipboard: the desktop's clipboard as text, for programs that copy or paste without a text
// field.
#pragma once

#include <string>

// Every BClipboard is the desktop's one clipboard, reached through the display thread; use it
// from a window's thread. Without a display running it reads empty and keeps nothing.
class BClipboard {
  public:
    explicit BClipboard(const char *name = "system");

    // The clipboard's UTF-8 text, empty when it holds none.
    std::string Text() const;
    // Replaces what the clipboard holds with text, as other programs then paste it.
    void SetText(const std::string &text);
};
