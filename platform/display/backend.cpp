// Which display backend the next BApplication opens.
#include "platform/display/backend.h"

#include <mutex>
#include <utility>

#ifdef KESTROVA_WITH_SDL
#include "platform/display/sdl/sdl_backend.h"
#else
#include "platform/display/headless/headless_backend.h"
#endif

namespace platform::display {
namespace {

std::mutex factory_mutex;
backend_factory installed;

}  // namespace

void set_backend_factory(backend_factory factory) {
    const std::lock_guard lock(factory_mutex);
    installed = std::move(factory);
}

std::unique_ptr<backend> make_backend() {
    const std::lock_guard lock(factory_mutex);
    if (installed) return installed();
#ifdef KESTROVA_WITH_SDL
    return make_sdl_backend();
#else
    // Without SDL the program runs on a screen that nobody sees.
    return make_headless_backend(std::make_shared<headless::screen>());
#endif
}

}  // namespace platform::display
