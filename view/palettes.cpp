// The palette: which colour-map entry each exponent slot is drawn with, from one of four ramps.
#include "view/show_bit.h"

#include "engine/colour_ramp.h"
#include "platform/interface/screen.h"
#include "view/render_globals.h"

void TShowBit::set_palette(std::int32_t type) {
    BScreen screen(Window());
    // The workers read the table all through a computation, so it changes only while none runs.
    stop();
    if (type >= 0 && type <= 3) {
        // The descending ramps fill the table from its last entry, looking up each grey or blue
        // level i in increasing order, as the ascending ones do.
        palette_type = type;
        const bool descending = type == 0 || type == 3;
        for (int i = 0; i < 256; ++i) {
            const int slot = descending ? 255 - i : i;
            const rgb_colour c = ramp_colour(type, slot);
            palette[slot] = screen.IndexForColor(c.red, c.green, c.blue);
        }
    }
    fractal();
}
