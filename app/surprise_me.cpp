// The built-in scan behind Surprise Me and the picks it gives.
#include "app/surprise_me.h"

#include <algorithm>

#include "platform/app/looper.h"

// Runs one scan on a background thread and hands out its best entries in turn. The first pick
// starts the thread and notes the request; run fills best_, sets done_ and posts the ready code,
// and ready then answers that request. The release store and acquire loads of done_ let best_ be
// read without a lock.
scan_plan surprise_plan() {
    scan_plan plan;
    plan.base.iterations = 256;
    plan.grid = 2;
    plan.sequences = scan_patterns(8);
    return plan;
}

surprise_me::surprise_me(BLooper *window, std::uint32_t ready_code)
    : window_(window), ready_code_(ready_code) {}

surprise_me::~surprise_me() {
    if (thread_ > 0) {
        stop_.store(1, std::memory_order_relaxed);
        // The scan's thread left its killable part at once: this waits for it to return.
        kill_thread(thread_);
    }
}

std::int32_t surprise_me::run(void *data) {
    end_killable_part();
    surprise_me &self = *static_cast<surprise_me *>(data);
    std::vector<scan_entry> ranked = run_scan(surprise_plan(), 0, 1, 1, self.stop_);
    ranked.resize(std::min(ranked.size(), picks));
    self.best_ = std::move(ranked);
    self.done_.store(true, std::memory_order_release);
    // Once the destructor has set stop_, no message is posted.
    if (self.stop_.load(std::memory_order_relaxed) == 0) {
        self.window_->PostMessage(self.ready_code_);
    }
    return 0;
}

lyap_view surprise_me::next(const lyap_view &shown) {
    const scan_entry &e = best_[next_];
    // Wraps after the last entry: of 16, index 15 is followed by 0. An empty best_ would divide by
    // zero, so both callers check first.
    next_ = (next_ + 1) % best_.size();
    lyap_view view = entry_view(shown, e);
    view.iterations = surprise_plan().base.iterations;
    view.warm_up = 0;
    return view;
}

std::optional<lyap_view> surprise_me::pick(const lyap_view &shown) {
    if (done_.load(std::memory_order_acquire)) {
        asked_ = false;
        return best_.empty() ? std::nullopt : std::optional(next(shown));
    }
    asked_ = true;
    // A failed spawn leaves thread_ at or below 0, so the next pick tries again.
    if (thread_ <= 0) {
        thread_ = spawn_thread(run, "surprise scan", B_LOW_PRIORITY, this);
        if (thread_ > 0) resume_thread(thread_);
    }
    return std::nullopt;
}

std::optional<lyap_view> surprise_me::ready(const lyap_view &shown) {
    if (!asked_ || !done_.load(std::memory_order_acquire) || best_.empty()) {
        return std::nullopt;
    }
    asked_ = false;
    return next(shown);
}
