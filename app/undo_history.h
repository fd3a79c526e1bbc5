// The history of every change of the view that Edit > Undo and Redo step through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/view_steps.h"
#include "engine/lyap_view.h"

// What a change of the view belongs to: changes of one group that follow each other are one step
// of the undo history. A change of no group (the kind none) is a step of its own.
enum class undo_group_kind { none, slider, navigation, colours };
struct undo_group {
    undo_group_kind kind = undo_group_kind::none;
    std::uint64_t id = 0;
    bool operator==(const undo_group &) const = default;
};

// The views after each change of the view or its colouring, oldest first, and where in them the
// shown view stands; Back and Forward keep their own history of the region (view_history). A
// change may belong to a group, and changes of one group that follow each other are one step:
// the moves of one press of a slider, a burst of navigation steps, a drag in the Colours window.
// The oldest steps go beyond `capacity`.
class undo_history {
  public:
    static constexpr std::size_t default_capacity = 4096;

    explicit undo_history(const lyap_view &first, std::size_t capacity = default_capacity);

    // `before` was shown, `after` is now: a new step, the redo steps dropped, unless the change
    // is of the group of the step before it, which it joins (a change with no group joins none).
    // A change to the same view is no step. The view before stands for the current step's, as
    // something that is not a change (a new size's fitted region) may have moved it.
    void change(const lyap_view &before, const lyap_view &after, undo_group of = {});
    bool can_undo() const { return steps_.can_go_back(); }
    bool can_redo() const { return steps_.can_go_forward(); }
    // Keeps `shown` as the current step's view and returns the previous (next) step's, or
    // nothing at the end.
    std::optional<lyap_view> undo(const lyap_view &shown);
    std::optional<lyap_view> redo(const lyap_view &shown);

    std::size_t size() const { return steps_.size(); }

  private:
    view_steps steps_;
    // The group of the last change, while its step is still the current one.
    std::optional<undo_group> open_;
};
