// The threads of loopers, kept until someone joins them.
#include "platform/app/private/looper_threads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform::looper_threads {
namespace {

struct registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread> threads;
    std::vector<std::thread::id> done;  // may name a thread before it has been adopted
};

// Never destroyed: a looper thread may still report while the process exits.
registry &threads() {
    static registry *const instance = new registry;
    return *instance;
}

// Joins the threads that are done; the caller holds the registry's mutex.
void join_done(registry &r) {
    auto finished = [&r](const std::thread &t) {
        return std::find(r.done.begin(), r.done.end(), t.get_id()) != r.done.end();
    };
    for (auto it = r.threads.begin(); it != r.threads.end();) {
        if (finished(*it)) {
            std::erase(r.done, it->get_id());
            it->join();  // the thread has nothing left to do but return
            it = r.threads.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void adopt(std::thread thread) {
    registry &r = threads();
    {
        const std::lock_guard lock(r.mutex);
        r.threads.push_back(std::move(thread));
    }
    r.changed.notify_all();
}

void finished() {
    registry &r = threads();
    {
        const std::lock_guard lock(r.mutex);
        r.done.push_back(std::this_thread::get_id());
    }
    r.changed.notify_all();
}

std::size_t join_finished() {
    registry &r = threads();
    const std::lock_guard lock(r.mutex);
    join_done(r);
    return r.threads.size();
}

void join_all() {
    registry &r = threads();
    std::unique_lock lock(r.mutex);
    for (;;) {
        join_done(r);
        if (r.threads.empty()) return;
        r.changed.wait(lock);
    }
}

}  // namespace platform::looper_threads
