// The headless display backend: "a context with no input and no output" but what a test
// driver puts into its screen and reads back from it.
#pragma once

#include <memory>

#include "platform/display/backend.h"
#include "platform/display/headless/headless_screen.h"

namespace platform::display {

std::unique_ptr<backend> make_headless_backend(std::shared_ptr<headless::screen> screen);

}  // namespace platform::display
