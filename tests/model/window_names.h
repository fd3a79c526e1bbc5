// The titles of the program's windows and the view names of the control panel's sliders, as a
// person, a test or a benchmark finds them: the program gives them in app/ and view/.
#pragma once

#include <string>

inline const std::string main_title = "Kestrova 0.10";
inline const std::string panel_title = "Lyap controls";
// The About box, and the alert that says why a file could not be saved or opened.
inline const std::string about_title = "Info";
inline const std::string alert_title = "Kestrova";
// The three sliders of the control window, by view name.
inline const std::string morph_bar = "scroll21";
inline const std::string firstx_bar = "scroll22";
inline const std::string contrast_bar = "scroll23";
inline const std::string c_bar = "scroll24";
// The Colours window and its menus.
inline const std::string colours_title = "Colours";
// The Inspector, which shows the pixel under the pointer or held.
inline const std::string inspector_title = "Inspector";
