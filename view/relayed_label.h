// relayed_label: a label whose text any thread may give it, without its window's lock.
#pragma once

#include <mutex>
#include <string>

#include "platform/controls/string_view.h"

// The text waits in the label until its window next pulses, on the window's own thread; the
// giver then posts the window a pulse. So a thread that updates the label never waits for a
// window that is busy, with a drag of one of its sliders say.
class relayed_label : public BStringView {
  public:
    relayed_label(BRect frame, const char *name);

    // From any thread.
    void relay(const std::string &text);

    void Pulse() override;

  private:
    std::mutex mutex_;
    std::string relayed_;
};
