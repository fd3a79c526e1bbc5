// The platform's own way to the state behind BLooper, BWindow and BView, which the program has
// no way to.
#pragma once

class BLooper;
class BView;
class BWindow;

namespace platform {

struct looper_state;
struct view_state;
struct window_state;

// The three classes name this their friend, and only the platform's sources include it. Each
// function is defined beside its class.
struct access {
    static looper_state &looper(const BLooper &looper);
    static window_state &window(const BWindow &window);
    static view_state &view(const BView &view);
};

}  // namespace platform
