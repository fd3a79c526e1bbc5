// The rows a worker renders around its record's pass: those a pan does not keep, and the coarse
// images a slow step shows first. Built without exception tables, as the engine is, since a
// worker may be ended at any instruction of them (docs/design.md, "Ending a worker").
#pragma once

#include <atomic>
#include <cstdint>

#include "view/navigation.h"

// Worker `slot`'s rows of a computation that keeps pixels: each row not kept whole, each kept one
// only in its strip, at the rates the whole image's pass gives them.
void render_unkept(const kept_pixels &keep, std::int32_t slot);

// Worker `slot`'s rows of each coarse level, each coarse pixel filling its block, then the wait
// for the other workers; false when `stop` came first.
bool render_coarse(coarse_images &coarse, std::int32_t slot, const std::atomic<std::int32_t> &stop);
