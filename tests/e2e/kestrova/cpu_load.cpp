// Spinning threads pinned to processors, stopped with the object.
#include "tests/e2e/kestrova/cpu_load.h"

#include <pthread.h>
#include <sched.h>

namespace kestrova_e2e {

// Has each thread bind itself to its processor before spinning on the shared stop flag, so four
// processors with three each make twelve threads.
cpu_load::cpu_load(const std::vector<int> &cpus, int per_cpu) {
    for (int cpu : cpus) {
        for (int i = 0; i < per_cpu; ++i) {
            spinners_.emplace_back([this, cpu] {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                pthread_setaffinity_np(pthread_self(), sizeof set, &set);
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
}

// The flag is set before the first join, which would otherwise never return; relaxed order is
// enough, as it guards no other data.
cpu_load::~cpu_load() {
    stop_.store(true, std::memory_order_relaxed);
    for (std::thread &spinner : spinners_) spinner.join();
}

}  // namespace kestrova_e2e
