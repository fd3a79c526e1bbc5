// Moving the keyboard focus between a window's navigable views with Tab and Shift+Tab.
#include "platform/interface/keyboard_navigation.h"
#include "platform/app/private/access.h"

#include <algorithm>
#include <vector>

#include "platform/interface/private/view_state.h"
#include "platform/interface/private/window_state.h"
#include "platform/interface/view.h"
#include "platform/interface/window.h"

namespace platform {
namespace {

// Lists a view before its children, and so fixes the Tab order. A view without the flag is left
// out, but its children are still searched.
void collect(BView *view, std::vector<BView *> &navigable) {
    if (view->Flags() & B_NAVIGABLE) navigable.push_back(view);
    for (BView *child : access::view(*view).children) collect(child, navigable);
}

}  // namespace

bool move_focus(BWindow &window, bool backward) {
    std::vector<BView *> navigable;
    collect(access::window(window).root.get(), navigable);
    if (navigable.empty()) return false;
    const auto at = std::find(navigable.begin(), navigable.end(), window.CurrentFocus());
    const auto count = static_cast<long>(navigable.size());
    long next = 0;
    // With no navigable view focused, forward starts at the first and backward at the last.
    // Otherwise backward adds count - 1 to keep the remainder from going negative: from 0 of 3, (0
    // + 2) % 3 = 2.
    if (at == navigable.end())
        next = backward ? count - 1 : 0;
    else
        next = ((at - navigable.begin()) + (backward ? count - 1 : 1)) % count;
    navigable[static_cast<std::size_t>(next)]->MakeFocus(true);
    return true;
}

}  // namespace platform
