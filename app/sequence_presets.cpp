// The Sequence menu's presets, as data: the menu, its commands and their tests all read this table.
#include "app/sequence_presets.h"

#include <vector>

#include "engine/lyap_view.h"

std::span<const sequence_preset> sequence_presets() {
    static const std::vector<sequence_preset> presets = [] {
        const lyap_view start;
        // A warm-up of several periods lets the orbit settle onto its cycle before it is measured.
        return std::vector<sequence_preset>{
            {"AB, the start-up view", start.sequence, start.warm_up, start.a_min, start.a_max,
             start.b_min, start.b_max, start.iterations},
            {"Zircon Zity, BBBBBBAAAAAA", "BBBBBBAAAAAA", 120, 3.4, 4.0, 2.5, 3.4, 128},
            {"Swallow, AB", "AB", 50, 3.81, 3.87, 3.81, 3.87, 256},
            {"Jellyfish, BBABA", "BBABA", 50, 3.82, 3.86, 3.815, 3.855, 256},
            {"Thue-Morse, thue-morse:64", "thue-morse:64", 128, 2.0, 4.0, 2.0, 4.0, 512},
        };
    }();
    return presets;
}
