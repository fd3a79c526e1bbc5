// The palette: the colour the image's bitmap shows each exponent slot in, from one of four ramps.
#include "engine/colour_ramp.h"
#include "platform/interface/bitmap.h"
#include "view/show_bit.h"

void TShowBit::set_palette(std::int32_t type) {
    lyap_view view = current_view();
    if (type < 0 || type > 3) return;
    // A palette is the default colouring with that palette.
    view.palette = type;
    view.colours = colouring{};
    show_view(view, view_source::menu);
}

void TShowBit::build_palette(std::int32_t type) {
    // The workers' marks of rows to compute are told from the table's colours, so it changes only
    // while no computation runs.
    if (type < 0 || type > 3) return;
    palette_type = type;
    rgb_color table[256];
    for (int slot = 0; slot < 256; ++slot) {
        const rgb_triple c = ramp_colour(type, slot);
        table[slot] = {c.red, c.green, c.blue, 255};
    }
    bitmap->SetColorTable(table);
}
