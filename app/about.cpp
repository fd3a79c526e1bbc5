// The About box: a one-button alert and the text it shows.
#include "app/about.h"

#include "platform/controls/alert.h"
#include "platform/interface/interface_defs.h"

const char about_text[] =
    "Kestrova 0.10 for Linux.\n"
    "Explores the Lyapunov exponents of the logistic map.\n"
    "Written by the Kestrova developers.";

void dialog(const char *text) {
    BAlert *alert =
        new BAlert("Info", text, "OK", nullptr, nullptr, B_WIDTH_FROM_WIDEST, B_INFO_ALERT);
    alert->SetShortcut(0, static_cast<char>(B_ESCAPE));
    alert->Go();
}
