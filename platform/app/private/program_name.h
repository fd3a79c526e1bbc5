// The program's name as the person started it, for the few lines the platform prints.
#pragma once

namespace platform {

// The basename of argv[0] where the C library knows it, otherwise "kestrova".
const char *program_name();

}  // namespace platform
