// The display backend over SDL2: real OS windows, their pixels and the person's input.
#pragma once

#include <memory>

#include "platform/display/backend.h"

namespace platform::display {

// A backend that is not yet open: open() connects to the display named by the environment.
std::unique_ptr<backend> make_sdl_backend();

}  // namespace platform::display
