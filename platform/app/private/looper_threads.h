// The threads of loopers, kept until someone joins them: a looper deletes itself on its own
// thread, which therefore cannot join itself.
#pragma once

#include <cstddef>
#include <thread>

namespace platform::looper_threads {

// Takes a looper's thread, to be joined once it has said it is finished.
void adopt(std::thread thread);
// Called by a looper's thread as its last act.
void finished();
// Joins every thread that said it is finished; returns how many threads are still unjoined.
std::size_t join_finished();
// Waits until every adopted thread has finished and joins it.
void join_all();

}  // namespace platform::looper_threads
