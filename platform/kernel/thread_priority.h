// How the program's thread priorities map onto what Linux grants a normal user.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace platform::kernel {

// A Linux scheduling policy (SCHED_IDLE, SCHED_BATCH or SCHED_OTHER) and a nice value.
struct priority_level {
    int policy;
    int nice;
};

// 0 runs only when nothing else would (SCHED_IDLE); 1 to 9 are background work (SCHED_BATCH,
// nice 10 up to B_LOW_PRIORITY, nice 5 above it); B_NORMAL_PRIORITY is nice 0; above it are
// negative nice values, -5 up to B_DISPLAY_PRIORITY, -10 below 100 and -15 for the real-time
// range, which never becomes a real-time policy: a runaway real-time thread can freeze a machine.
priority_level priority_level_for(std::int32_t priority);

// Puts the kernel thread tid at the level of priority. A raise that the system refuses (a normal
// user may lower a nice value but not raise it again) falls back to nice 0 when that is allowed
// and otherwise leaves the thread where it is: neither is an error.
void apply_thread_priority(pid_t tid, std::int32_t priority);

}  // namespace platform::kernel
