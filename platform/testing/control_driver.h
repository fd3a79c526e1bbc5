// The test driver's hands on controls: menus, sliders, check boxes and alerts, used as a person
// uses them, by what the person sees (window titles, labels, view names).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/interface/geometry.h"
#include "platform/testing/driver.h"

namespace platform::testing {

// Clicks the menu's title in the window's menu bar, or, when the title does not fit the bar, the
// overflow title and then the menu's name in its list, and waits for the menu's pop-up. False
// when the window has no such menu or the pop-up did not appear.
bool open_menu(driver &d, const std::string &window, const std::string &menu);

// Where the item is in the open pop-up of the window's menu, in the pop-up's coordinates.
std::optional<BRect> menu_item_frame(driver &d, const std::string &window, const std::string &menu,
                                     const std::string &item);

// Opens the menu, clicks the item and waits until the pop-up is gone. The item's message is then
// queued for the window, ahead of whatever the driver asks of it next. False when a step could
// not be done.
bool pick_menu_item(driver &d, const std::string &window, const std::string &menu,
                    const std::string &item);

// The scroll bar named view_name in the window, read under the window's lock.
struct slider_facts {
    float value = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
    BRect frame;  // in window coordinates
    BRect knob;   // in window coordinates
};
std::optional<slider_facts> slider(driver &d, const std::string &window,
                                   const std::string &view_name);

// Drags the knob of the scroll bar named view_name to where it shows value, then clicks the
// arrows for what pixels cannot tell apart, as a person would. Returns the value it ended at.
std::optional<float> drag_slider(driver &d, const std::string &window, const std::string &view_name,
                                 float value);

// Clicks the box of the check box with that label and waits until it was handled. False when the
// window has no such check box.
bool click_check_box(driver &d, const std::string &window, const std::string &label);

// Clicks button index of the alert titled title and waits for the alert to go. False when there
// is no such alert or button.
bool press_alert_button(driver &d, const std::string &title, std::int32_t index = 0);

}  // namespace platform::testing
