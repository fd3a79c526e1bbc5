// Sequence > Surprise Me: the best candidates of a built-in scan of short sequences, one after
// another, the scan run once on a thread of low priority at the first pick.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/kernel/os.h"
#include "tools/scan.h"

class BLooper;

// The built-in scan: every pattern up to length 8 over the four tiles of the start-up region, at
// 128 x 128 and 256 iterations, the start-up view's other parameters.
scan_plan surprise_plan();

class surprise_me {
  public:
    // How many of the best the picks go through before they begin again.
    static constexpr std::size_t picks = 16;

    // `window` is posted `ready_code` when the scan is done.
    surprise_me(BLooper *window, std::uint32_t ready_code);
    // Stops the scan, if it runs, and waits for it.
    ~surprise_me();
    surprise_me(const surprise_me &) = delete;
    surprise_me &operator=(const surprise_me &) = delete;

    // The shown view with the next pick's sequence, region and iterations, and no warm-up; none
    // while the scan runs (the first call starts it), and `ready` then gives the pick.
    std::optional<lyap_view> pick(const lyap_view &shown);
    // Once the scan is done: the pick that was asked for while it ran, or none if none was.
    std::optional<lyap_view> ready(const lyap_view &shown);

  private:
    static std::int32_t run(void *data);
    lyap_view next(const lyap_view &shown);

    BLooper *window_;
    std::uint32_t ready_code_;
    thread_id thread_ = -1;
    std::atomic<std::int32_t> stop_{0};
    // Set by the scan's thread with release once best_ is written.
    std::atomic<bool> done_{false};
    std::vector<scan_entry> best_;
    std::size_t next_ = 0;
    bool asked_ = false;
};
