// What the kernel suites share: polling with a deadline, the thread count, a killable computation.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/kernel/os.h"

// Polls condition every millisecond until it holds or ten seconds have passed; returns whether it
// held. The deadline only bounds a failing test: passing ones return as soon as they can.
template <typename Condition>
bool wait_until(Condition condition) {
    const bigtime_t deadline = system_time() + 10'000'000;
    while (!condition()) {
        if (system_time() > deadline) return false;
        snooze(1000);
    }
    return true;
}

// Threads of this process that have an id and have not ended.
inline std::int64_t used_threads() {
    system_info info{};
    get_system_info(&info);
    return info.used_threads;
}

// A worker's kind of work: steps of the logistic map, each followed by a store of the step count,
// up to limit steps. Pure computation, so it may be killed anywhere.
struct computation {
    std::atomic<std::uint64_t> steps{0};
    std::uint64_t limit = UINT64_MAX;
};

inline std::int32_t compute(void *data) {
    auto *const work = static_cast<computation *>(data);
    double x = 0.5;
    for (std::uint64_t step = 1; step <= work->limit; ++step) {
        x = 3.7 * x * (1.0 - x);
        work->steps.store(step, std::memory_order_relaxed);
    }
    return x > 1.0;
}
