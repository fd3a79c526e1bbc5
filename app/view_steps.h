// A list of views stepped through one way and the other, as Back and Forward, Undo and Redo do.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/lyap_view.h"

// The views of each step, oldest first, and where in them the shown view stands. Each entry is
// the whole view as it was last shown at that step. The oldest steps go beyond `capacity`.
class view_steps {
  public:
    view_steps(const lyap_view &first, std::size_t capacity);

    // `before` was shown, `after` is now: a new step, the later steps dropped. A change to the
    // same view is no step: it only keeps `after` as the current step's view. Says whether it was
    // a step.
    bool step(const lyap_view &before, const lyap_view &after);
    // The current step's view is now `view`, as a change that joins the step left it.
    void keep(const lyap_view &view) { views_[position_] = view; }
    bool can_go_back() const { return position_ > 0; }
    bool can_go_forward() const { return position_ + 1 < views_.size(); }
    // Keeps `shown` as the current step's view and returns the previous (next) step's, or
    // nothing at the end.
    std::optional<lyap_view> back(const lyap_view &shown);
    std::optional<lyap_view> forward(const lyap_view &shown);

    std::size_t size() const { return views_.size(); }

  private:
    std::vector<lyap_view> views_;
    std::size_t position_ = 0;
    std::size_t capacity_;
};
