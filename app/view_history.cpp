// The history of views that Back and Forward step through.
#include "app/view_history.h"

#include <algorithm>

view_history::view_history(const lyap_view &first, std::size_t capacity)
    : views_{first}, capacity_(std::max<std::size_t>(capacity, 2)) {}

void view_history::step(const lyap_view &before, const lyap_view &after) {
    last_navigation_.reset();
    // A change that leads back to the same view is no step.
    if (before == after) {
        views_[position_] = after;
        return;
    }
    views_[position_] = before;
    views_.resize(position_ + 1);
    views_.push_back(after);
    if (views_.size() > capacity_) views_.erase(views_.begin());
    position_ = views_.size() - 1;
}

void view_history::navigate(const lyap_view &before, const lyap_view &after,
                            std::chrono::steady_clock::time_point when) {
    if (last_navigation_ && when - *last_navigation_ < burst_gap) {
        views_[position_] = after;
    } else {
        step(before, after);
        // A step that went nowhere starts no burst.
        if (before == after) return;
    }
    last_navigation_ = when;
}

std::optional<lyap_view> view_history::back(const lyap_view &shown) {
    if (!can_go_back()) return std::nullopt;
    last_navigation_.reset();
    views_[position_] = shown;
    return views_[--position_];
}

std::optional<lyap_view> view_history::forward(const lyap_view &shown) {
    if (!can_go_forward()) return std::nullopt;
    last_navigation_.reset();
    views_[position_] = shown;
    return views_[++position_];
}
