// Sequence > Surprise Me through the test driver: each pick shows the next of the built-in scan's
// best, with its region, and the window stays responsive while the scan runs.
#include <atomic>
#include <optional>

#include "app/surprise_me.h"
#include "platform/testing/control_driver.h"
#include "tests/app/running_program.h"

namespace {

using namespace std::chrono_literals;

class surprise_test : public running_program {
  protected:
    // Picks Surprise Me and waits for the view to change from `before`, and for its image.
    lyap_view pick_from(const lyap_view &before) {
        EXPECT_TRUE(pick_menu_item(hands, main_title, "Sequence", "Surprise Me"));
        EXPECT_TRUE(hands.wait_until([&] { return shown() != before; }, 120s));
        wait_done();
        return shown();
    }
};

TEST_F(surprise_test, each_pick_shows_the_next_of_the_scans_best) {
    const std::atomic<std::int32_t> stop{0};
    const std::vector<scan_entry> best = run_scan(surprise_plan(), 0, 1, 4, stop);
    ASSERT_GE(best.size(), 2u);
    const lyap_view start = shown();
    lyap_view expected = start;
    expected.iterations = 256;
    for (std::size_t i = 0; i < 2; ++i) {
        const lyap_view now = pick_from(shown());
        expected = entry_view(expected, best[i]);
        EXPECT_EQ(now, expected) << "pick " << i << ": " << now.sequence;
    }
    // Each pick is a step of Back.
    ASSERT_TRUE(pick_menu_item(hands, main_title, "View", "Back"));
    wait_done();
    EXPECT_EQ(shown(), entry_view(expected, best[0]));
}

}  // namespace
