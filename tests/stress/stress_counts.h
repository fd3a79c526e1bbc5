// How much each stress case does. The sanitizers run the program several times slower, so
// their rounds are fewer, keeping the whole test command well inside CI's time.
#pragma once

struct stress_counts {
    int restarts;      // restarts the restart case brings about
    int bursts;        // of its actions, those sent before the last restart's workers have begun
    int storm_events;  // the storm's inputs
    int storm_kills;   // MSG_KILL_THREADS among them
    int closes;        // runs closed at a random point of a computation
};

#if defined(__SANITIZE_ADDRESS__) || defined(KESTROVA_TSAN)
#define KESTROVA_STRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KESTROVA_STRESS_SANITIZED 1
#endif
#endif

// A stop request that reaches workers before they have begun their pass is overwritten, and the
// stop then waits out its 100 polls (1 s): the bursts and the kills cost a second each.
#if defined(KESTROVA_STRESS_SANITIZED)
inline constexpr stress_counts counts{4000, 4, 2000, 4, 100};
#else
inline constexpr stress_counts counts{10000, 10, 4000, 8, 300};
#endif
