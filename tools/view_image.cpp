// A view's image as kestrova-render writes it.
#include "tools/view_image.h"

#include "engine/colour_ramp.h"
#include "tools/image_writers.h"
#include "tools/view_parameters.h"

// Turns one buffer of slots into one of four forms: the slot bytes as they are or mapped through
// the palette, each as PNG or PGM. Only the PNG forms carry the view's text, and the writer's
// error string is passed back unchanged.
std::string write_view_image(const render_options &o, const std::vector<unsigned char> &slots,
                             std::FILE *out) {
    const std::vector<png_text_entry> view = view_text(o, KESTROVA_VERSION);
    if (o.slots) {
        return o.format == image_format::png
                   ? write_png_grey(out, slots.data(), o.width, o.height, view)
                   : write_pgm(out, slots.data(), o.width, o.height);
    }
    if (o.format == image_format::pgm) {
        std::vector<unsigned char> grey(slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // One byte per slot is kept, the red of its colour; green and blue are dropped.
            grey[i] = ramp_colour(o.view.palette, slots[i]).red;
        }
        return write_pgm(out, grey.data(), o.width, o.height);
    }
    std::vector<unsigned char> rgb(slots.size() * 3);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const rgb_colour c = ramp_colour(o.view.palette, slots[i]);
        rgb[3 * i] = c.red;
        rgb[3 * i + 1] = c.green;
        rgb[3 * i + 2] = c.blue;
    }
    return write_png_rgb(out, rgb.data(), o.width, o.height, view);
}
