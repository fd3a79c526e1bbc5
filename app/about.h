// The About box: a one-button alert and the text it shows.
#pragma once

// The program's name and version on the first line, then its credits.
extern const char about_text[];

// Shows text in an "Info" alert with one "OK" button (Escape presses it too) and returns once
// the alert is dismissed.
void dialog(const char *text);
