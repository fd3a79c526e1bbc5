// Threads, priorities, sleeping and system facts: the kernel services the program calls.
#pragma once

#include <cstddef>
#include <cstdint>

using status_t = std::int32_t;
using thread_id = std::int32_t;
using bigtime_t = std::int64_t;
using thread_func = std::int32_t (*)(void *data);

inline constexpr status_t B_OK = 0;
inline constexpr status_t B_ERROR = -1;
inline constexpr status_t B_BAD_THREAD_ID = -2147459069;
inline constexpr status_t B_NO_MORE_THREADS = -2147483646;
inline constexpr status_t B_BAD_VALUE = -2147483643;

inline constexpr std::int32_t B_LOW_PRIORITY = 5;
inline constexpr std::int32_t B_NORMAL_PRIORITY = 10;
inline constexpr std::int32_t B_DISPLAY_PRIORITY = 15;

inline constexpr std::size_t B_OS_NAME_LENGTH = 32;

// What _get_system_info reports. Only the processor count is used by the program.
struct system_info {
    std::int32_t cpu_count;     // processors this process may run on (affinity and CPU quota)
    std::int64_t max_threads;   // the system's thread limit; 0 when it cannot be read
    std::int64_t used_threads;  // threads of this process that have an id and have not ended
};

// Creates a thread that waits until resume_thread. Returns its id (above 0) or a negative error.
thread_id spawn_thread(thread_func entry, const char *name, std::int32_t priority, void *data);

// Lets a thread made by spawn_thread start running; a thread that already runs is left alone.
status_t resume_thread(thread_id thread);

// Ends the thread wherever it is, also before it was resumed, and returns only when it can store
// nothing more. An id that is not a live thread is harmless (B_BAD_THREAD_ID). The entry function
// may be cut at any instruction, so what it does while it can be killed must be pure computation:
// no locks, no allocation, no I/O. The calling thread, and threads not made by spawn_thread, are
// not killed (B_ERROR).
status_t kill_thread(thread_id thread);
// Ends the calling thread's killable part: from here on kill_thread waits for the thread to
// return instead of cutting it where it stands. For a thread of spawn_thread's that, its pure
// computation done, goes on to code that locks, allocates or unwinds.
void end_killable_part();

// The calling thread's id when name is null (a thread not made by spawn_thread gets one on its
// first call); otherwise the id of a live thread of that name, or B_BAD_THREAD_ID.
thread_id find_thread(const char *name);

// Sets a thread's priority. A raise that the system refuses to a normal user is not an error.
status_t set_thread_priority(thread_id thread, std::int32_t priority);

// Sleeps the calling thread for the given number of microseconds.
status_t snooze(bigtime_t microseconds);

// Microseconds since an arbitrary fixed point; never goes backwards.
bigtime_t system_time();

// Fills info (of the given size) with the facts above.
status_t _get_system_info(system_info *info, std::size_t size);
inline status_t get_system_info(system_info *info) { return _get_system_info(info, sizeof *info); }
