// The clock of the core a benchmark runs on, and the thread's CPU time, for figures in steps per
// cycle.
#pragma once

// Cycles per second of the calling thread's core under load, from a chain of dependent one-cycle
// integer additions timed in thread CPU time (time the virtual machine lost to others is not
// counted); 0 where that chain cannot be written (not x86-64). The best of a few tries.
double core_clock_hz();

// The calling thread's CPU time in seconds.
double thread_cpu_seconds();
