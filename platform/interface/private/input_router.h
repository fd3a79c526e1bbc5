// Turns what the person did, as a backend reports it, into messages for the right window.
#pragma once

#include "platform/display/backend.h"

namespace platform {

class display_server;

// Runs on the display thread. It updates the window's pointer and buttons and the global
// modifiers at once, before the message is queued, so a window busy in a MouseDown loop sees
// them through GetMouse and modifiers().
class input_router final : public display::input_sink {
  public:
    explicit input_router(display_server &display) : display_(display) {}
    void deliver(const display::input_event &event) override;

  private:
    display_server &display_;
};

}  // namespace platform
