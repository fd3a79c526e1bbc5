// The history of views that Back and Forward step through.
#include "app/view_history.h"

// Merges navigation steps in quick succession into one entry. A call to step, or a successful back
// or forward, clears last_navigation_, so the next navigation cannot join the entry then current.
view_history::view_history(const lyap_view &first, std::size_t capacity)
    : steps_(first, capacity) {}

void view_history::step(const lyap_view &before, const lyap_view &after) {
    last_navigation_.reset();
    steps_.step(before, after);
}

void view_history::navigate(const lyap_view &before, const lyap_view &after,
                            std::chrono::steady_clock::time_point when) {
    if (last_navigation_ && when - *last_navigation_ < burst_gap) {
        steps_.keep(after);
    } else {
        last_navigation_.reset();
        // A step that went nowhere starts no burst.
        if (!steps_.step(before, after)) return;
    }
    // The gap is measured from the latest step, not the first: steps at 0, 400 and 800 ms make one
    // entry.
    last_navigation_ = when;
}

std::optional<lyap_view> view_history::back(const lyap_view &shown) {
    std::optional<lyap_view> view = steps_.back(shown);
    if (view) last_navigation_.reset();
    return view;
}

std::optional<lyap_view> view_history::forward(const lyap_view &shown) {
    std::optional<lyap_view> view = steps_.forward(shown);
    if (view) last_navigation_.reset();
    return view;
}
