// BMenuBar: the row of menu titles at the top of a window.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/controls/menu.h"

namespace platform {
struct menu_session;
}

class BMenuBar : public BMenu {
  public:
    // With resize_to_fit the bar takes its window's width and its font's height when added.
    BMenuBar(BRect frame, const char *name,
             std::uint32_t resizing_mode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
             menu_layout layout = B_ITEMS_IN_ROW, bool resize_to_fit = true);
    ~BMenuBar() override;

    void AttachedToWindow() override;
    void Draw(BRect update) override;
    // A press on a title opens its menu; dragged onto an item and let go there, it picks it.
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, std::uint32_t buttons) override;
    void MouseUp(BPoint where) override;
    void KeyDown(std::int32_t key, std::uint32_t modifiers) override;

    // The title rectangle of item index, in the bar's coordinates (for tests and pop-ups); not
    // valid for a title that does not fit the bar, whose menu the overflow title lists.
    BRect TitleFrame(std::int32_t index) const;
    // The title at the bar's right end that lists the menus whose titles do not fit (a narrow
    // window), or a rectangle that is not valid when all fit. Its pop-up has this title.
    BRect OverflowFrame() const;
    static constexpr const char *overflow_title = "More menus";
    // The pop-up window of the open menu, or null.
    BWindow *OpenMenuWindow() const;

    // Ends an opening of a menu, on the bar's window's thread: the pop-up of session is gone or
    // going, and chosen is the index of the item picked (whose message follows), or -1.
    void menu_finished(const platform::menu_session *session, std::int32_t chosen);
    // Opens the menu step titles to the left (negative) or right of the one session opened,
    // wrapping around the bar, on the bar's window's thread.
    void step_menu(const platform::menu_session *session, std::int32_t step);

  private:
    void open_menu(std::int32_t index);  // a menu's index, or overflow_index for the list
    void close_menu();                   // without a message
    std::int32_t title_at(BPoint where) const;
    bool is_open_title(std::int32_t index) const;  // the title of the open menu, or its stand-in
    // Hands the pointer of a drag from a title, at where in the bar, to the open pop-up.
    void follow_in_popup(BPoint where, bool released);
    // Sees the window's input before its views: while a menu is open, Escape or a press outside
    // the bar closes it, and that press reaches no view; the arrows, Enter and Space move
    // through the menus.
    bool filter_input(BMessage *message);
    // With no menu open, a key that is an enabled item's shortcut sends the item's message.
    bool run_shortcut(BMessage *message);

    static constexpr std::int32_t overflow_index = -2;
    std::int32_t first_hidden() const;  // the first title that does not fit; all fit: the count

    bool resize_to_fit_;
    bool tracking_ = false;         // the button that opened the menu on a title is still held
    std::int32_t open_index_ = -1;  // the menu that is open, or overflow_index: the list
    std::shared_ptr<platform::menu_session> open_;           // that opening, shared with its pop-up
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the window's filter checks it
};
