// The whole-image threaded render: one engine pass per worker thread over interleaved rows.
#include "tools/render.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

#include "platform/kernel/os.h"

int available_processors() {
    // The count the program's worker slots come from, so that the default --threads renders what
    // the program shows on this machine.
    system_info info{};
    _get_system_info(&info, sizeof info);
    return std::clamp(info.cpu_count, 1, max_workers);
}

JFRACTAL view_record(const render_options &options) {
    JFRACTAL master;
    master.load_view(options.view);
    return master;
}

std::vector<unsigned char> render_slots(const render_options &options) {
    const int workers = std::clamp(options.threads, 1, max_workers);
    std::vector<unsigned char> image(static_cast<std::size_t>(options.width) * options.height, 0);
    unsigned char identity[256];
    for (int k = 0; k < 256; ++k) {
        identity[k] = static_cast<unsigned char>(k);
    }

    // As the controller's restart: the master gets the image, then is copied into every slot.
    JFRACTAL master = view_record(options);
    master.setsize(reinterpret_cast<char *>(image.data()), options.width, options.height,
                   options.width);
    std::vector<std::unique_ptr<JFRACTAL>> copies;
    for (int i = 1; i < workers; ++i) {
        copies.push_back(std::make_unique<JFRACTAL>(master));
    }

    std::atomic<int> running{workers};
    std::vector<std::thread> threads;
    threads.reserve(workers);
    auto record_of = [&](int i) -> JFRACTAL & { return i == 0 ? master : *copies[i - 1]; };
    try {
        for (int i = 0; i < workers; ++i) {
            JFRACTAL &record = record_of(i);
            threads.emplace_back([&record, &identity, &running, workers, i] {
                record.lyap(identity, workers, i);
                running.fetch_sub(1, std::memory_order_release);
            });
        }
    } catch (...) {
        // The system refused a thread or its memory: stop the workers already started before
        // their records go. A pass clears a stop when it begins, so the stop is given until each
        // has ended.
        const int started = static_cast<int>(threads.size());
        while (running.load(std::memory_order_acquire) > workers - started) {
            for (int i = 0; i < started; ++i) {
                record_of(i).run_state.store(pass_stop, std::memory_order_relaxed);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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
