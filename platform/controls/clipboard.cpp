// BClipboard: the desktop's clipboard as text, over the display server.
#include "platform/controls/clipboard.h"

#include "platform/interface/private/display_server.h"

BClipboard::BClipboard(const char *) {}

std::string BClipboard::Text() const {
    return platform::display_server::instance().clipboard_text();
}

void BClipboard::SetText(const std::string &text) {
    platform::display_server::instance().set_clipboard_text(text);
}
