// BMenuBar: the row of menu titles at the top of a window.
#pragma once

#include <cstdint>

#include "platform/interface/menu.h"

class BMenuBar : public BMenu {
public:
    // With resize_to_fit the bar takes its window's width and its font's height when added.
    BMenuBar(BRect frame, const char *name, std::uint32_t resizing_mode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
             menu_layout layout = B_ITEMS_IN_ROW, bool resize_to_fit = true);
    ~BMenuBar() override;

    void AttachedToWindow() override;
    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;
    void KeyDown(std::int32_t key, std::uint32_t modifiers) override;

    // The title rectangle of item index, in the bar's coordinates (for tests and pop-ups).
    BRect TitleFrame(std::int32_t index) const;
    // The pop-up window of the open menu, or null.
    BWindow *OpenMenuWindow() const;

private:
    bool resize_to_fit_;
};
