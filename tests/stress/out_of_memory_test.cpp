// The program when the memory for its image cannot be had: one clear line and exit 1. The
// allocation functions of this executable can be told to refuse one size, the image's, since
// no machine can be made to run out of memory at exactly that moment.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/kestrova_main.h"
#include "platform/interface/bitmap.h"
#include "platform/testing/driver.h"
#include "view/render_globals.h"

namespace {

// 0 refuses nothing. It is atomic because any thread may allocate, and it is constant-initialised,
// so allocations made during static initialisation can already read it.
std::atomic<std::size_t> refused_size{0};

void *allocate(std::size_t size, std::size_t alignment) {
    // The test for 0 keeps an ordinary zero-sized request from matching the value that means no
    // refusal.
    if (size != 0 && size == refused_size.load(std::memory_order_relaxed)) return nullptr;
    // operator new must give a non-null pointer even for 0 bytes, while malloc(0) may return null.
    const std::size_t bytes = size == 0 ? 1 : size;
    // The plain forms pass alignment 0 and take malloc. For larger alignments the size is rounded
    // up to a multiple, as aligned_alloc expects: 100 bytes at 64 become (100 + 63) / 64 * 64 =
    // 128.
    return alignment <= alignof(std::max_align_t)
               ? std::malloc(bytes)
               : std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
}

// For the throwing forms, which may not return null.
void *allocate_or_throw(std::size_t size, std::size_t alignment) {
    if (void *p = allocate(size, alignment)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Every form is replaced, so that what one allocates the matching one frees.
void *operator new(std::size_t size) { return allocate_or_throw(size, 0); }
void *operator new[](std::size_t size) { return allocate_or_throw(size, 0); }
void *operator new(std::size_t size, std::align_val_t a) {
    return allocate_or_throw(size, static_cast<std::size_t>(a));
}
void *operator new[](std::size_t size, std::align_val_t a) {
    return allocate_or_throw(size, static_cast<std::size_t>(a));
}
// The nothrow forms call allocate directly and hand on its null: an exception leaving a noexcept
// function would end the program with std::terminate.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocate(size, 0); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    return allocate(size, 0);
}
void *operator new(std::size_t size, std::align_val_t a, const std::nothrow_t &) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}
void *operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t &) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}
// Blocks from malloc and from aligned_alloc are both released by free, which also accepts null, so
// every form of delete can ignore the size and alignment it is given.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

using namespace std::chrono_literals;

TEST(OutOfMemoryDeathTest, WithoutMemoryForTheImageTheProgramSaysSoAndExits) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork, which would carry over only the forking thread and could leave locks held.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so the refusal never reaches this process. A first bitmap
    // is made to learn the exact byte count, row padding included, and must therefore come before
    // refused_size is set. The rectangle's edges are inclusive, hence the - 1. Code 2 is reached
    // only if the program has not ended the process by the time the wait is over, and it fails the
    // check.
    EXPECT_EXIT(
        {
            const BBitmap image(BRect(0, 0, image_width - 1, image_height - 1), B_COLOR_8_BIT);
            refused_size = static_cast<std::size_t>(image.BitsLength());
            platform::testing::driver hands;
            hands.start([] { return kestrova_main(0, nullptr); });
            hands.wait_exit(20s);
            std::_Exit(2);
        },
        testing::ExitedWithCode(1), "^kestrova: not enough memory for the image\n$");
}

}  // namespace
