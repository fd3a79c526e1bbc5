// The history of views that Back and Forward step through.
#include "app/view_history.h"

#include <algorithm>

view_history::view_history(const lyap_view &first, std::size_t capacity)
    : views_{first}, capacity_(std::max<std::size_t>(capacity, 2)) {}

void view_history::step(const lyap_view &before, const lyap_view &after) {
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

std::optional<lyap_view> view_history::back(const lyap_view &shown) {
    if (!can_go_back()) return std::nullopt;
    views_[position_] = shown;
    return views_[--position_];
}

std::optional<lyap_view> view_history::forward(const lyap_view &shown) {
    if (!can_go_forward()) return std::nullopt;
    views_[position_] = shown;
    return views_[++position_];
}
