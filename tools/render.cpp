// The whole-image threaded render: one render job, one worker thread for each interleaved set of
// rows.
#include "tools/render.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "engine/render_job.h"
#include "platform/kernel/os.h"

int available_processors() {
    // The count the program's worker slots come from, so that the default --threads renders what
    // the program shows on this machine.
    system_info info{};
    _get_system_info(&info, sizeof info);
    return std::clamp(info.cpu_count, 1, max_workers);
}

std::vector<unsigned char> render_slots(const render_options &options) {
    const int workers = std::clamp(options.threads, 1, max_workers);
    std::vector<unsigned char> image(static_cast<std::size_t>(options.width) * options.height, 0);
    const render_job job(options.view, options.width, options.height);
    std::atomic<std::int32_t> stop{0};
    std::vector<std::thread> threads;
    threads.reserve(workers);
    try {
        for (int i = 0; i < workers; ++i) {
            threads.emplace_back([&job, &image, &stop, &options, workers, i] {
                job.render(i, workers, image.data(), options.width, stop);
            });
        }
    } catch (...) {
        // The system refused a thread or its memory: stop the workers already started before
        // the image goes.
        stop.store(1, std::memory_order_relaxed);
        for (std::thread &t : threads) {
            t.join();
        }
        throw;
    }
    for (std::thread &t : threads) {
        t.join();
    }
    return image;
}
