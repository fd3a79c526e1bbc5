// The history of every change of the view that Edit > Undo and Redo step through.
#include "app/undo_history.h"

// Joins consecutive changes of one group into a single step. While open_ equals the change's
// group, change overwrites the current step's view; otherwise it adds a step. A successful undo or
// redo clears open_, so later changes cannot join the step returned to.
undo_history::undo_history(const lyap_view &first, std::size_t capacity)
    : steps_(first, capacity) {}

void undo_history::change(const lyap_view &before, const lyap_view &after, undo_group of) {
    if (of.kind != undo_group_kind::none && open_ == of) {
        steps_.keep(after);
        return;
    }
    open_.reset();
    if (steps_.step(before, after) && of.kind != undo_group_kind::none) open_ = of;
}

std::optional<lyap_view> undo_history::undo(const lyap_view &shown) {
    std::optional<lyap_view> view = steps_.back(shown);
    if (view) open_.reset();
    return view;
}

std::optional<lyap_view> undo_history::redo(const lyap_view &shown) {
    std::optional<lyap_view> view = steps_.forward(shown);
    if (view) open_.reset();
    return view;
}
