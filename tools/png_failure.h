// How libpng's errors reach the code that called it: a message kept by a callback that jumps back
// to the caller's setjmp.
#pragma once

#include <png.h>

#include <cstdio>

struct png_failure {
    char message[256] = "";
    // The system's error number when reading or writing the file failed, or 0.
    int system_error = 0;
};

// libpng's error callback must not return: it keeps the message in the png_failure given as the
// error pointer and jumps back.
inline void on_png_error(png_structp png, png_const_charp message) {
    auto *failure = static_cast<png_failure *>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof(failure->message), "%s", message);
    png_longjmp(png, 1);
}

// Warnings (an unknown ancillary chunk, say) change nothing kestrova-render does with an image.
inline void on_png_warning(png_structp, png_const_charp) {}
