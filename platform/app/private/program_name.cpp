// The program's name as the person started it, for the few lines the platform prints.
#include "platform/app/private/program_name.h"

#include <cerrno>

namespace platform {

const char *program_name() {
#ifdef __GLIBC__
    return program_invocation_short_name;
#else
    return "kestrova";
#endif
}

}  // namespace platform
