// Threads over pthreads (suspended start, killing, priorities), sleeping and system facts.
#include "platform/kernel/os.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>

#include "platform/kernel/cpu_quota.h"
#include "platform/kernel/thread_priority.h"

namespace {

// What the registry knows of one thread: one made by spawn_thread, or one that asked for its
// own id (the main thread, say) and was given one.
struct thread_record {
    thread_id id = 0;
    char name[B_OS_NAME_LENGTH] = {};
    bool spawned = false;
    thread_func entry = nullptr;
    void *data = nullptr;
    pthread_t handle{};
    pid_t tid = 0;  // the kernel's id, once the thread has started
    std::int32_t priority = B_NORMAL_PRIORITY;
    bool resumed = false;
    bool killed = false;   // a thread still waiting to be resumed then leaves without running
    bool joining = false;  // kill_thread is ending it and will join it
    pthread_cond_t wake = PTHREAD_COND_INITIALIZER;

    ~thread_record() { pthread_cond_destroy(&wake); }
};

struct thread_registry {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t reaped = PTHREAD_COND_INITIALIZER;  // a killed thread has been joined
    std::map<thread_id, std::unique_ptr<thread_record>> threads;
    thread_id last_id = 0;

    thread_id next_id() {
        do {
            last_id = last_id == INT32_MAX ? 1 : last_id + 1;
        } while (threads.count(last_id) != 0);
        return last_id;
    }

    thread_record *find(thread_id id) {
        const auto it = threads.find(id);
        return it == threads.end() ? nullptr : it->second.get();
    }
};

// Never destroyed: threads may still use it while the process exits.
thread_registry &registry() {
    static thread_registry *const instance = new thread_registry;
    return *instance;
}

class registry_lock {
  public:
    registry_lock() { pthread_mutex_lock(&registry().lock); }
    ~registry_lock() { pthread_mutex_unlock(&registry().lock); }
    registry_lock(const registry_lock &) = delete;
    registry_lock &operator=(const registry_lock &) = delete;
};

thread_local thread_id current_thread = 0;

// Takes a thread not made by spawn_thread out of the registry when it ends.
struct adopted_thread {
    thread_id id = 0;
    ~adopted_thread() {
        registry_lock held;
        registry().threads.erase(id);
    }
};
thread_local adopted_thread adopted;

void copy_name(char (&to)[B_OS_NAME_LENGTH], const char *name) {
    std::strncpy(to, name != nullptr ? name : "", sizeof to - 1);
}

// Names the thread, applies its priority and waits for resume_thread. Returns false when the
// thread was killed before it could run.
bool start_suspended(thread_record *record) {
    registry_lock held;
    current_thread = record->id;
    record->tid = gettid();
    char short_name[16] = {};  // the kernel keeps 15 characters
    std::memcpy(short_name, record->name, sizeof short_name - 1);
    pthread_setname_np(pthread_self(), short_name);
    platform::kernel::apply_thread_priority(record->tid, record->priority);
    while (!record->resumed && !record->killed) pthread_cond_wait(&record->wake, &registry().lock);
    return !record->killed;
}

// A thread whose entry returned takes itself out of the registry and detaches, so nothing is
// left to join; unless kill_thread already claimed it, which then joins it.
void finish(thread_record *record) {
    registry_lock held;
    if (record->joining) return;
    registry().threads.erase(record->id);
    pthread_detach(pthread_self());
}

// How kill_thread ends a thread wherever it is:
// - While it waits to be resumed (or has not got that far), kill_thread marks it killed and wakes
//   it, and it returns without calling its entry function.
// - While the entry function runs, the thread is cancelled asynchronously: the cancellation
//   signal unwinds it at whatever instruction it is at, and kill_thread's join returns only once
//   it is gone. The entry functions that are killed are pure computation (no locks, allocation or
//   I/O), so being cut anywhere is safe. Cancellation is disabled everywhere else on this thread,
//   so it is never cut inside our own bookkeeping, and no noexcept frame or swallowing catch lies
//   on its stack to stop the unwinding.
// - Under ThreadSanitizer, a thread cut inside the sanitizer's runtime leaves it deadlocked, so
//   in that build cancellation stays disabled and kill_thread joins until the entry function
//   returns. The program always asks its workers to stop before it kills them, and they return
//   within a block of pixels.
// Either way, once the join returns the thread can store nothing more.
// A cancelled entry function never returns to this frame, so AddressSanitizer must give it no red
// zones to clear: the thread's exit would trip on them, as with the engine's frames. The callees
// here that hold stack arrays are then not inlined into it, and stay checked.
[[gnu::no_sanitize_address]] void *thread_start(void *argument) {
    auto *const record = static_cast<thread_record *>(argument);
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    if (!start_suspended(record)) return nullptr;
#if defined(KESTROVA_TSAN)
    record->entry(record->data);
#else
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    record->entry(record->data);
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, nullptr);
#endif
    finish(record);
    return nullptr;
}

int affinity_cpu_count() {
    // Affinity is per thread on Linux; the calling thread's mask stands for the process's.
    for (int cpus = 1024;; cpus *= 2) {
        cpu_set_t *const set = CPU_ALLOC(cpus);
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const int result = sched_getaffinity(0, size, set);
        const int count = result == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (result == 0) return count;
        if (errno != EINVAL || cpus >= (1 << 20)) return 1;
    }
}

std::int64_t thread_limit() {
    std::ifstream file("/proc/sys/kernel/threads-max");
    std::int64_t limit = 0;
    return file >> limit ? limit : 0;
}

}  // namespace

thread_id spawn_thread(thread_func entry, const char *name, std::int32_t priority, void *data) {
    if (entry == nullptr || priority < 0) return B_BAD_VALUE;
    auto record = std::make_unique<thread_record>();
    copy_name(record->name, name);
    record->spawned = true;
    record->entry = entry;
    record->data = data;
    record->priority = priority;

    registry_lock held;
    record->id = registry().next_id();
    if (pthread_create(&record->handle, nullptr, thread_start, record.get()) != 0)
        return B_NO_MORE_THREADS;
    const thread_id id = record->id;
    registry().threads.emplace(id, std::move(record));
    return id;
}

status_t resume_thread(thread_id thread) {
    registry_lock held;
    thread_record *const record = registry().find(thread);
    if (record == nullptr || record->joining) return B_BAD_THREAD_ID;
    record->resumed = true;
    pthread_cond_signal(&record->wake);
    return B_OK;
}

status_t kill_thread(thread_id thread) {
    thread_registry &threads = registry();
    pthread_t handle;
    bool cancel;
    {
        registry_lock held;
        thread_record *const record = threads.find(thread);
        if (record == nullptr) return B_BAD_THREAD_ID;
        if (!record->spawned || thread == current_thread) return B_ERROR;
        if (record->joining) {
            // Another kill_thread is ending it: return once that one has joined it.
            while (threads.find(thread) != nullptr)
                pthread_cond_wait(&threads.reaped, &threads.lock);
            return B_OK;
        }
        record->joining = true;
        record->killed = true;
        pthread_cond_signal(&record->wake);
        handle = record->handle;
        cancel = record->resumed;
    }
#if defined(KESTROVA_TSAN)
    static_cast<void>(cancel);
#else
    if (cancel) pthread_cancel(handle);
#endif
    pthread_join(handle, nullptr);
    registry_lock held;
    threads.threads.erase(thread);
    pthread_cond_broadcast(&threads.reaped);
    return B_OK;
}

// No locals and no sanitizer frame: a cancellation acting on its way in unwinds nothing.
[[gnu::no_sanitize_address]] void end_killable_part() {
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
}

thread_id find_thread(const char *name) {
    if (name == nullptr) {
        if (current_thread > 0) return current_thread;
        auto record = std::make_unique<thread_record>();
        record->handle = pthread_self();
        record->tid = gettid();
        record->resumed = true;
        pthread_getname_np(record->handle, record->name, sizeof record->name);
        registry_lock held;
        record->id = registry().next_id();
        current_thread = record->id;
        adopted.id = record->id;
        registry().threads.emplace(record->id, std::move(record));
        return current_thread;
    }
    registry_lock held;
    for (const auto &[id, record] : registry().threads)
        if (!record->joining && std::strcmp(record->name, name) == 0) return id;
    return B_BAD_THREAD_ID;
}

status_t set_thread_priority(thread_id thread, std::int32_t priority) {
    if (priority < 0) return B_BAD_VALUE;
    registry_lock held;
    thread_record *const record = registry().find(thread);
    if (record == nullptr || record->joining) return B_BAD_THREAD_ID;
    record->priority = priority;
    // A thread that has not started yet applies its priority itself when it does.
    if (record->tid != 0) platform::kernel::apply_thread_priority(record->tid, priority);
    return B_OK;
}

status_t snooze(bigtime_t microseconds) {
    if (microseconds < 0) return B_BAD_VALUE;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(microseconds / 1000000);
    deadline.tv_nsec += static_cast<long>(microseconds % 1000000) * 1000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    // An absolute deadline makes a restart after a signal sleep only what is left.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    return B_OK;
}

bigtime_t system_time() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(since).count();
}

status_t _get_system_info(system_info *info, std::size_t size) {
    if (info == nullptr || size < sizeof *info) return B_BAD_VALUE;
    int cpus = affinity_cpu_count();
    const int quota = platform::kernel::cgroup_cpu_limit("");
    if (quota > 0) cpus = std::min(cpus, quota);
    info->cpu_count = std::max(cpus, 1);
    info->max_threads = thread_limit();
    registry_lock held;
    info->used_threads = static_cast<std::int64_t>(registry().threads.size());
    return B_OK;
}
