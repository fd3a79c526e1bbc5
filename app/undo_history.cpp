// The history of every change of the view that Edit > Undo and Redo step through.
#include "app/undo_history.h"

#include <algorithm>

undo_history::undo_history(const lyap_view &first, std::size_t capacity)
    : views_{first}, capacity_(std::max<std::size_t>(capacity, 2)) {}

void undo_history::change(const lyap_view &before, const lyap_view &after, undo_group of) {
    if (of.kind != undo_group_kind::none && open_ == of) {
        views_[position_] = after;
        return;
    }
    open_.reset();
    if (before == after) {
        views_[position_] = after;
        return;
    }
    views_[position_] = before;
    views_.resize(position_ + 1);
    views_.push_back(after);
    if (views_.size() > capacity_) views_.erase(views_.begin());
    position_ = views_.size() - 1;
    if (of.kind != undo_group_kind::none) open_ = of;
}

std::optional<lyap_view> undo_history::undo(const lyap_view &shown) {
    if (!can_undo()) return std::nullopt;
    open_.reset();
    views_[position_] = shown;
    return views_[--position_];
}

std::optional<lyap_view> undo_history::redo(const lyap_view &shown) {
    if (!can_redo()) return std::nullopt;
    open_.reset();
    views_[position_] = shown;
    return views_[++position_];
}
