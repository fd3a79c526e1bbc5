// A list of views stepped through one way and the other, as Back and Forward, Undo and Redo do.
#include "app/view_steps.h"

#include <algorithm>

view_steps::view_steps(const lyap_view &first, std::size_t capacity)
    : views_{first}, capacity_(std::max<std::size_t>(capacity, 2)) {}

bool view_steps::step(const lyap_view &before, const lyap_view &after) {
    if (before == after) {
        keep(after);
        return false;
    }
    views_[position_] = before;
    views_.resize(position_ + 1);
    views_.push_back(after);
    if (views_.size() > capacity_) views_.erase(views_.begin());
    position_ = views_.size() - 1;
    return true;
}

std::optional<lyap_view> view_steps::back(const lyap_view &shown) {
    if (!can_go_back()) return std::nullopt;
    views_[position_] = shown;
    return views_[--position_];
}

std::optional<lyap_view> view_steps::forward(const lyap_view &shown) {
    if (!can_go_forward()) return std::nullopt;
    views_[position_] = shown;
    return views_[++position_];
}
