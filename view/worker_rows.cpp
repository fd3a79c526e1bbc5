// The rows a worker renders around its record's pass, where no kill may meet an exception table.
#include "view/worker_rows.h"

#include <algorithm>
#include <cstddef>

#include "engine/jfractal.h"
#include "engine/lyap_pass.h"
#include "engine/render_job.h"
#include "platform/kernel/os.h"
#include "view/render_globals.h"

// Workers share the image by interleaving: with cpucount 4, slot 1 takes rows 1, 5, 9 and so on,
// so no two write the same row.
void render_unkept(const kept_pixels &keep, std::int32_t slot) {
    const JFRACTAL &record = *jfracg[slot];
    row_renderer renderer(*keep.job);
    for (std::int32_t y = slot; y < record.height; y += cpucount) {
        if (record.run_state.load(std::memory_order_relaxed) != 0) return;
        auto *row = reinterpret_cast<unsigned char *>(record.bits) +
                    static_cast<std::ptrdiff_t>(y) * record.bytes_per_row;
        double *row_exponents =
            record.exponents + static_cast<std::ptrdiff_t>(y) * record.exponents_per_row;
        const double b = keep.row_rates[static_cast<std::size_t>(y)];
        // A kept row needs only the columns from strip_first to strip_end, and nothing at all when
        // that strip is empty.
        if (!keep.row_kept[static_cast<std::size_t>(y)]) {
            renderer.render_row(b, row, row_exponents, record.run_state);
        } else if (keep.strip_end > keep.strip_first) {
            renderer.render_columns(b, keep.strip_first, keep.strip_end, row, row_exponents,
                                    record.run_state);
        }
    }
}

// Draws the levels in their order, each over the one before, and returns true only if every worker
// has finished them and no stop was seen.
bool render_coarse(coarse_images &coarse, std::int32_t slot,
                   const std::atomic<std::int32_t> &stop) {
    const JFRACTAL &record = *jfracg[slot];
    // These buffers hold one coarse row and are this worker's own; each row rendered overwrites
    // the last.
    unsigned char *slots = coarse.slots[static_cast<std::size_t>(slot)].data();
    double *exponents = coarse.exponents[static_cast<std::size_t>(slot)].data();
    for (const coarse_images::level &level : coarse.levels) {
        const view_rates &rates = level.job->rates();
        row_renderer renderer(*level.job);
        for (std::int32_t row = slot; row < rates.height; row += cpucount) {
            if (stop.load(std::memory_order_relaxed) != 0) return false;
            renderer.render_row(rates.row_b(row, 1), slots, exponents, stop);
            // The last block may reach past the image: with side 8 and height 100, row 12 would
            // cover 96 to 103 and is cut at 100.
            const std::int32_t end_y = std::min(record.height, (row + 1) * level.side);
            for (std::int32_t y = row * level.side; y < end_y; ++y) {
                char *pixel = lyap_pass::row_start(record, y);
                double *exponent = lyap_pass::exponent_row(record, y);
                for (std::int32_t x = 0; x < record.width; ++x) {
                    // Integer division repeats each coarse pixel across its block: with side 8, x
                    // from 16 to 23 reads entry 2.
                    lyap_pass::store(pixel + x, slots[x / level.side]);
                    lyap_pass::store(exponent + x, exponents[x / level.side]);
                }
            }
        }
    }
    // Blocks span rows that belong to other workers in an interleaved pass such as
    // render_unkept's, so a worker going on early could have finer rows overwritten by a late
    // block.
    coarse.arrived.fetch_add(1, std::memory_order_acq_rel);
    while (coarse.arrived.load(std::memory_order_acquire) < cpucount) {
        // A worker that stopped above never counts itself as arrived, so without this test the
        // others would wait forever.
        if (stop.load(std::memory_order_relaxed) != 0) return false;
        snooze(200);
    }
    return stop.load(std::memory_order_relaxed) == 0;
}
