// Progressive display: the image drawn while it fills in, and the pulse that notices the end.
#include "view/show_bit.h"

#include <atomic>
#include <cstdio>

#include "engine/jfractal.h"
#include "platform/controls/check_box.h"
#include "view/render_globals.h"

void TShowBit::Draw(BRect) {
    // The whole image, whatever the update rectangle.
    DrawBitmap(bitmap, BPoint(0, 0));
}

void TShowBit::draw_status() {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d - %d,%d\n", static_cast<int>(selection.left),
                  static_cast<int>(selection.top), static_cast<int>(selection.right),
                  static_cast<int>(selection.bottom));
    DrawString(text, nullptr);
}

void TShowBit::drawit() {
    Draw(BRect(0, 0, 0, 0));
    draw_status();
}

void TShowBit::Pulse() {
    if (running) {
        if (buffered_box->Value() != B_CONTROL_ON) drawit();
        // Only a Lyapunov computation is watched for its end.
        if (master->fractal_type == lyapunov_space_type) {
            bool ended = true;
            for (std::int32_t i = 0; i < cpucount && ended; ++i)
                ended = jfracdone[i].load(std::memory_order_acquire) < 0;
            if (ended) {
                running = false;
                drawit();
            }
        }
    }
    // After the end test, so that moves held back in buffered mode apply in the ending pulse.
    shouldweredraw();
}
