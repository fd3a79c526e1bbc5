// A view's zoom: the record's, on a record of the view as a pass leaves it.
#include "engine/view_zoom.h"

#include "engine/jfractal.h"
#include "engine/lyap_pass.h"

namespace {

// The record of the view as a pass over its width x height image leaves it: the region clamped
// and the spans set, which the zoom works from.
JFRACTAL shown_record(const lyap_view &view, int width, int height) {
    JFRACTAL record;
    record.load_view(view);
    record.setsize(nullptr, width, height, 0);
    lyap_pass::begin(record, 0);
    return record;
}

}  // namespace

bool zoom_view_in(lyap_view &view, int width, int height, int x0, int y0, int x1, int y1) {
    JFRACTAL record = shown_record(view, width, height);
    record.zoom_setstart(x0, y0);
    if (!record.zoom_setend(x1, y1)) {
        return false;
    }
    record.store_view(view);
    return true;
}

void zoom_view_out(lyap_view &view, int width, int height, double factor) {
    JFRACTAL record = shown_record(view, width, height);
    record.zoom_out(0, 0, factor);
    record.store_view(view);
}
