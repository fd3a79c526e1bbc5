// Priorities to scheduling policies and nice values, applied to one kernel thread.
#include "platform/kernel/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>

#include "platform/kernel/os.h"

namespace platform::kernel {

priority_level priority_level_for(std::int32_t priority) {
    if (priority <= 0) return {SCHED_IDLE, 19};
    if (priority <= B_LOW_PRIORITY) return {SCHED_BATCH, 10};
    if (priority < B_NORMAL_PRIORITY) return {SCHED_BATCH, 5};
    if (priority == B_NORMAL_PRIORITY) return {SCHED_OTHER, 0};
    if (priority <= B_DISPLAY_PRIORITY) return {SCHED_OTHER, -5};
    if (priority < 100) return {SCHED_OTHER, -10};
    return {SCHED_OTHER, -15};
}

void apply_thread_priority(pid_t tid, std::int32_t priority) {
    const priority_level level = priority_level_for(priority);
    // Linux takes a thread id wherever these calls take a process id, and nice values are per
    // thread. Refusals (EPERM, EACCES) leave the thread as it was, which is what we want.
    const sched_param param{};
    sched_setscheduler(tid, level.policy, &param);
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), level.nice) != 0 && level.nice < 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 0);
}

}  // namespace platform::kernel
