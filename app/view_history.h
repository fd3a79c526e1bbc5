// The history of views that Back and Forward step through.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "app/view_steps.h"
#include "engine/lyap_view.h"

// The views at each change of region or colouring, oldest first, and where in them the shown view
// stands. Each entry is the whole view as it was last shown at that step, so going back to it
// brings back its iterations, palette and sliders too. The oldest steps go beyond `capacity`.
class view_history {
  public:
    static constexpr std::size_t default_capacity = 4096;

    explicit view_history(const lyap_view &first, std::size_t capacity = default_capacity);

    // The region or the colouring changed: `before` was shown, `after` is now. Any forward steps
    // are dropped.
    void step(const lyap_view &before, const lyap_view &after);
    // A navigation step (the wheel, a key, a drag) at `when`: one that follows the last step, a
    // navigation step too, by less than burst_gap joins it, so that a burst is one step.
    void navigate(const lyap_view &before, const lyap_view &after,
                  std::chrono::steady_clock::time_point when);
    static constexpr std::chrono::milliseconds burst_gap{500};
    bool can_go_back() const { return steps_.can_go_back(); }
    bool can_go_forward() const { return steps_.can_go_forward(); }
    // Keeps `shown` as the current step's view and returns the previous (next) step's, or
    // nothing at the end.
    std::optional<lyap_view> back(const lyap_view &shown);
    std::optional<lyap_view> forward(const lyap_view &shown);

    std::size_t size() const { return steps_.size(); }

  private:
    view_steps steps_;
    // When the last step came, while it is a navigation step and still the current one.
    std::optional<std::chrono::steady_clock::time_point> last_navigation_;
};
