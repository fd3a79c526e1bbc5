// The render controller: construction, the worker threads, starting, stopping and restarting.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/jfractal.h"
#include "engine/view_fit.h"
#include "platform/app/message.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/window.h"
#include "platform/kernel/os.h"
#include "view/colour_image.h"
#include "view/colours_window.h"
#include "view/inspector_window.h"
#include "view/navigation.h"
#include "view/render_globals.h"
#include "view/show_bit.h"
#include "view/worker_rows.h"

std::int32_t image_width = default_image_side;
std::int32_t image_height = default_image_side;
std::int32_t size_x = image_width;
std::int32_t size_y = image_height;
std::int32_t cpucount = 1;
JFRACTAL *jfracg[max_workers] = {};
std::atomic<std::int32_t> jfracdone[max_workers];
thread_id threads[max_workers];
std::chrono::steady_clock::time_point worker_finished[max_workers];
std::atomic<std::int32_t> workers_killed{0};
std::atomic<std::int32_t> computations_started{0};
unsigned char palette[256] = {};
unsigned char *palette2 = palette;

namespace {

// The slot whose colour in the table is nearest white by squared distance, the lowest of equals.
unsigned char nearest_white_slot(const rgb_color *table) {
    int best = 0;
    int best_distance = 4 * 255 * 255;
    for (int slot = 0; slot < 256; ++slot) {
        const int r = 255 - table[slot].red, g = 255 - table[slot].green,
                  b = 255 - table[slot].blue;
        const int distance = r * r + g * g + b * b;
        if (distance < best_distance) {
            best = slot;
            best_distance = distance;
        }
    }
    return static_cast<unsigned char>(best);
}

// The window that the last worker of a computation wakes with a pulse, so that the finished
// image shows at once rather than at the next pulse. Set by restart before any worker starts,
// cleared by a stop request: a stopped computation has nothing to show.
std::atomic<BLooper *> finish_window{nullptr};

// What the workers of the computation under way keep of the image before it, or null: then each
// renders its rows through its record. Set by restart before any worker starts.
std::atomic<const kept_pixels *> worker_kept{nullptr};

// The coarse images the computation under way shows first, or null; and a stop request as the
// coarse levels hear it, since a record's start-over request is no stop.
std::atomic<coarse_images *> worker_coarse{nullptr};
std::atomic<std::int32_t> coarse_stop{0};

// Asks every worker to stop after its current pixel and waits, at most 100 polls 10 ms apart,
// for all of them to go idle. A worker that does not is ended by killthreads afterwards.
void request_stop() {
    finish_window.store(nullptr, std::memory_order_relaxed);
    coarse_stop.store(1, std::memory_order_relaxed);
    for (std::int32_t i = 0; i < cpucount; ++i)
        jfracg[i]->run_state.store(pass_stop, std::memory_order_relaxed);
    for (int poll = 0; poll < 100; ++poll) {
        if (workers_idle()) return;
        snooze(10000);
    }
}

}  // namespace

bool workers_idle() {
    for (std::int32_t i = 0; i < cpucount; ++i)
        if (jfracdone[i].load(std::memory_order_acquire) >= 0) return false;
    return true;
}

std::int32_t __lcalcall(void *data) {
    auto *mark = static_cast<std::atomic<std::int32_t> *>(data);
    const std::int32_t slot = mark->load(std::memory_order_relaxed);
    if (const kept_pixels *keep = worker_kept.load(std::memory_order_relaxed)) {
        render_unkept(*keep, slot);
    } else {
        coarse_images *coarse = worker_coarse.load(std::memory_order_relaxed);
        if (coarse == nullptr || render_coarse(*coarse, slot, coarse_stop))
            jfracg[slot]->lyap(palette2, cpucount, slot);
    }
    // What follows posts a message, which locks and allocates: no kill may cut it.
    end_killable_part();
    worker_finished[slot] = std::chrono::steady_clock::now();
    // Released after the last pixel, so a reader that sees -1 sees the whole of this worker's rows.
    // The marks' stores and the loads below are in one total order, so of workers that finish
    // together at least one sees all the others done.
    mark->store(-1, std::memory_order_seq_cst);
    bool last = true;
    for (std::int32_t i = 0; i < cpucount && last; ++i)
        last = jfracdone[i].load(std::memory_order_seq_cst) < 0;
    // The pulse notices the end and draws the image; a second one from another worker finding
    // the end too draws nothing more.
    BLooper *const window = finish_window.load(std::memory_order_relaxed);
    if (last && window != nullptr) window->PostMessage(B_PULSE);
    return 0;
}

TShowBit::TShowBit(BRect frame, std::int32_t resizing_mode)
    : BView(frame, "", static_cast<std::uint32_t>(resizing_mode),
            B_WILL_DRAW | B_PULSE_NEEDED | B_FRAME_EVENTS) {
    for (int i = 0; i < max_workers; ++i) {
        jfracdone[i].store(-1, std::memory_order_relaxed);
        threads[i] = -1;
    }
    system_info info{};
    _get_system_info(&info, sizeof info);
    cpucount = std::clamp(info.cpu_count, 1, max_workers);

    master = new JFRACTAL;
    for (int slot = 0; slot < 256; ++slot) palette[slot] = static_cast<unsigned char>(slot);
    palette2 = palette;
    jfracg[0] = master;
    for (std::int32_t i = 1; i < cpucount; ++i) jfracg[i] = new JFRACTAL;

    running = false;
    selection = no_selection;

    // The image is allocated at its largest; a smaller view computes only part of it, until Fit
    // to Window makes it again at the view's size.
    if (!make_image(image_width, image_height)) {
        std::fputs("kestrova: not enough memory for the image\n", stderr);
        std::exit(1);
    }
    colour_window = new colours_window();
    inspector = new inspector_window();

    set_palette(lyap_view{}.palette);
    docontrol();
}

TShowBit::~TShowBit() {
    stop();
    untarget_sequence_fields();
    for (std::int32_t i = 0; i < cpucount; ++i) {
        delete jfracg[i];
        jfracg[i] = nullptr;
    }
    master = nullptr;
    delete bitmap;
    bitmap = nullptr;
}

bool TShowBit::make_image(std::int32_t width, std::int32_t height) {
    std::unique_ptr<BBitmap> made;
    std::vector<double> made_exponents;
    std::unique_ptr<colour_image> made_colours;
    try {
        made = std::make_unique<BBitmap>(
            BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)),
            B_COLOR_8_BIT, false, false);
        made_exponents.assign(static_cast<std::size_t>(width) * height,
                              std::numeric_limits<double>::quiet_NaN());
        made_colours = std::make_unique<colour_image>(width, height);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (!made->IsValid() || !made_colours->valid()) return false;
    std::memset(made->Bits(), 0, static_cast<std::size_t>(made->BytesPerRow()) * height);
    if (bitmap != nullptr) made->SetColorTable(bitmap->ColorTable());
    delete bitmap;
    bitmap = made.release();
    exponents = std::move(made_exponents);
    coloured = std::move(made_colours);
    image_width = width;
    image_height = height;
    return true;
}

void TShowBit::restart() {
    if (running) request_stop();
    killthreads();
    // No worker runs: the pixels the last computation kept can go.
    kept = std::move(next_kept);
    worker_kept.store(kept.get(), std::memory_order_relaxed);
    coarse = std::move(next_coarse);
    worker_coarse.store(coarse.get(), std::memory_order_relaxed);
    coarse_stop.store(0, std::memory_order_relaxed);
    computation_start = std::chrono::steady_clock::now();
    master->store_view(started_view);
    running = true;
    computations_started.fetch_add(1, std::memory_order_relaxed);
    zoom_stopped = false;

    auto *bits = static_cast<unsigned char *>(bitmap->Bits());
    const std::int32_t bytes_per_row = bitmap->BytesPerRow();
    master->setsize(reinterpret_cast<char *>(bits), size_x, size_y, bytes_per_row);
    master->exponents = exponents.data();
    master->exponents_per_row = image_width;
    colours_stale = true;

    // A white first pixel marks each row still to be computed; its worker overwrites it. Every
    // byte is a slot with its palette's colour, so the first pixel holds the slot nearest white
    // and the row is marked for the display, which paints the pixel white until it changes.
    row_mark = nearest_white_slot(bitmap->ColorTable());
    marked_rows.assign(static_cast<std::size_t>(image_height), false);
    // Rows kept are left as they are: their first pixel may be one kept.
    for (std::int32_t row = 0; row < size_y; ++row) {
        if (kept && kept->row_kept[static_cast<std::size_t>(row)]) continue;
        std::atomic_ref<unsigned char>(bits[static_cast<std::size_t>(row) * bytes_per_row])
            .store(row_mark, std::memory_order_relaxed);
        marked_rows[static_cast<std::size_t>(row)] = true;
    }

    for (std::int32_t i = 0; i < cpucount; ++i) {
        jfracdone[i].store(i, std::memory_order_relaxed);
        if (i > 0) *jfracg[i] = *master;
        // The record's start-over request would end the kept computation's first row at once.
        if (kept) jfracg[i]->run_state.store(pass_running, std::memory_order_relaxed);
    }
    finish_window.store(Window(), std::memory_order_relaxed);
    for (std::int32_t i = 0; i < cpucount; ++i) {
        threads[i] = spawn_thread(__lcalcall, "lcalc1", B_LOW_PRIORITY, &jfracdone[i]);
        resume_thread(threads[i]);
    }
    show_status();
}

void TShowBit::stop() {
    if (running) request_stop();
    killthreads();
    running = false;
}

void TShowBit::killthreads() {
    for (std::int32_t i = 0; i < cpucount; ++i) {
        if (threads[i] > 0) {
            if (jfracdone[i].load(std::memory_order_acquire) >= 0)
                workers_killed.fetch_add(1, std::memory_order_relaxed);
            kill_thread(threads[i]);
        }
        threads[i] = -1;
    }
}

void TShowBit::fractal() {
    if (!running && master->fractal_type == lyapunov_space_type) restart();
}

void TShowBit::redraw_fractal() {
    stop();
    selection = no_selection;
    fractal();
}

void TShowBit::set_iter(std::int32_t n) {
    if (n == iter) return;
    lyap_view view = current_view();
    view.iterations = n;
    selection = no_selection;
    show_view(view, view_source::menu);
}

void TShowBit::FrameResized(float width, float height) {
    if (fit) {
        // The window hands the message back once it has handled the resizes queued before it.
        if (!pending_size) Window()->PostMessage(MSG_APPLY_SIZE);
        pending_size = BPoint(width, height);
        return;
    }
    // Sizes beyond the image would make the workers write outside it.
    size_x = static_cast<std::int32_t>(std::clamp(width, 0.0f, static_cast<float>(image_width)));
    size_y = static_cast<std::int32_t>(std::clamp(height, 0.0f, static_cast<float>(image_height)));
    restart();
}

void TShowBit::set_fit(bool on) {
    fit = on;
    if (!fit) {
        pending_size.reset();
        return;
    }
    // What shows now is fitted: the image at the view's size, its pixels made square.
    pending_size = BPoint(Bounds().Width(), Bounds().Height());
    apply_size();
}

void TShowBit::apply_size() {
    if (!fit || !pending_size) return;
    // A view with no pixels still keeps one of the image, as the workers need a row to write.
    const auto width = std::max<std::int32_t>(1, static_cast<std::int32_t>(pending_size->x));
    const auto height = std::max<std::int32_t>(1, static_cast<std::int32_t>(pending_size->y));
    pending_size.reset();
    const lyap_view shown = current_view();
    const lyap_view fitted = fit_view(shown, size_x, size_y, width, height);
    if (width == image_width && height == image_height && width == size_x && height == size_y &&
        fitted == shown)
        return;
    stop();
    if (!make_image(width, height)) {
        // The image keeps the size it had, in the window's corner.
        std::fputs("kestrova: not enough memory for an image of the window's size\n", stderr);
        fractal();
        return;
    }
    // A selection's corners belong to the old image.
    selection = no_selection;
    size_x = width;
    size_y = height;
    show_view(fitted, view_source::menu);
}
