// The controller's globals shared with the worker threads: image size, worker slots, palette.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/jfractal.h"
#include "platform/kernel/os.h"

// The worker slots are at most max_workers, the engine's bound, whatever the processor count.
// The image buffer's size, allocated once when the view is made; a smaller view computes only
// part of it. The program may set it before then; it starts at the default.
inline constexpr std::int32_t default_image_side = 384;
extern std::int32_t image_width;
extern std::int32_t image_height;

extern std::int32_t size_x;    // image columns computed
extern std::int32_t size_y;    // image rows computed
extern std::int32_t cpucount;  // worker slots, 1 to 64, fixed for the life of the view

extern JFRACTAL *jfracg[max_workers];  // each slot's record; slot 0 holds the master
// Each slot's busy mark: its own number from the moment it is prepared until its worker has
// rendered its last pixel, -1 when idle. The worker's -1 is a sequentially consistent store (a
// release, and in one order with the other workers' marks), readers acquire.
extern std::atomic<std::int32_t> jfracdone[max_workers];
// Whether every slot's busy mark says idle: no computation is running (each mark acquired).
bool workers_idle();
extern thread_id threads[max_workers];  // each slot's worker thread, -1 for none
// When each slot's worker last ended its pass: stored before its busy mark goes to -1, so a
// reader that has seen the mark sees the time.
extern std::chrono::steady_clock::time_point worker_finished[max_workers];
// Workers that killthreads ended before their pass was done, since the program started: the
// one sign, for tests, of a worker that did not stop by itself.
extern std::atomic<std::int32_t> workers_killed;
// Computations restart has started since the program started, for tests to count them by.
extern std::atomic<std::int32_t> computations_started;

// The byte the workers store for each exponent slot: the slot itself, which the image's own colour
// table (set by set_palette) shows in its palette's colour.
extern unsigned char palette[256];
extern unsigned char *palette2;  // the table the workers read, always palette

// The body of every worker thread: data points at its slot's busy mark.
std::int32_t __lcalcall(void *data);
