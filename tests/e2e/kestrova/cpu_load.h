// A busy machine on demand: threads that spin on given processors, so that the program's
// low-priority workers there get a small share of them and a computation lasts many pulses.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace kestrova_e2e {

class cpu_load {
  public:
    // Starts `per_cpu` spinning threads on each of `cpus`, at this process's priority.
    cpu_load(const std::vector<int> &cpus, int per_cpu);
    cpu_load(const cpu_load &) = delete;
    cpu_load &operator=(const cpu_load &) = delete;
    // Stops and joins them.
    ~cpu_load();

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

}  // namespace kestrova_e2e
