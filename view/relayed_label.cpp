// relayed_label: a text handed over under a lock of its own, and shown at the window's pulse.
#include "view/relayed_label.h"

relayed_label::relayed_label(BRect frame, const char *name)
    : BStringView(frame, name, "", B_FOLLOW_LEFT, B_WILL_DRAW | B_PULSE_NEEDED) {}

void relayed_label::relay(const std::string &text) {
    const std::lock_guard lock(mutex_);
    relayed_ = text;
}

void relayed_label::Pulse() {
    std::string text;
    {
        const std::lock_guard lock(mutex_);
        text = relayed_;
    }
    if (text != Text()) SetText(text.c_str());
}
