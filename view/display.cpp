// Progressive display: the image drawn while it fills in, and the pulse that notices the end.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "engine/jfractal.h"
#include "platform/controls/check_box.h"
#include "platform/interface/bitmap.h"
#include "view/colour_image.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

void TShowBit::Draw(BRect) {
    // The whole image, whatever the update rectangle.
    DrawBitmap(shows_gradients() ? painted_colours() : bitmap, BPoint(0, 0));
    draw_row_marks();
}

bool TShowBit::shows_gradients() const { return coloured->shows_gradients(); }

const BBitmap *TShowBit::painted_colours() {
    // While the workers run, each drawing paints what they have stored so far.
    if (running || colours_stale) {
        coloured->paint(exponents.data(), image_width, size_x, size_y, cpucount);
        colours_stale = running;
    }
    return coloured->bitmap();
}

void TShowBit::draw_row_marks() {
    auto *bits = static_cast<unsigned char *>(bitmap->Bits());
    const std::int32_t bytes_per_row = bitmap->BytesPerRow();
    const rgb_color pen = HighColor();
    SetHighColor(rgb_color{255, 255, 255, 255});
    // Consecutive marked rows are painted as one line.
    const auto rows = static_cast<std::int32_t>(marked_rows.size());
    std::int32_t run_start = -1;
    for (std::int32_t row = 0; row <= rows; ++row) {
        bool white = false;
        if (row < rows && marked_rows[static_cast<std::size_t>(row)]) {
            const unsigned char first =
                std::atomic_ref<unsigned char>(bits[static_cast<std::size_t>(row) * bytes_per_row])
                    .load(std::memory_order_relaxed);
            white = first == row_mark;
            if (!white) marked_rows[static_cast<std::size_t>(row)] = false;
        }
        if (white && run_start < 0) run_start = row;
        if (!white && run_start >= 0) {
            FillRect(BRect(0, static_cast<float>(run_start), 0, static_cast<float>(row - 1)));
            run_start = -1;
        }
    }
    SetHighColor(pen);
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
                marked_rows.assign(marked_rows.size(), false);
                std::chrono::steady_clock::time_point end = computation_start;
                for (std::int32_t i = 0; i < cpucount; ++i) end = std::max(end, worker_finished[i]);
                last_computation_time = end - computation_start;
                drawit();
            }
        }
    }
    // The pointer may have left the image with no move over it to say so.
    GetMouse(&pointer, nullptr);
    show_status();
    // After the end test, so that moves held back in buffered mode apply in the ending pulse.
    shouldweredraw();
}
