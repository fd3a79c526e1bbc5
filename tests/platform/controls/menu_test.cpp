// Menus as a person uses them: choosing an item, dismissing a menu, and where its pop-up opens.
#include "platform/controls/menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/controls/look.h"
#include "platform/controls/menu_bar.h"
#include "platform/controls/menu_item.h"
#include "platform/display/headless/headless_screen.h"
#include "platform/testing/control_driver.h"
#include "tests/platform/controls/controls_fixture.h"

namespace {

using namespace platform::testing;

constexpr const char *title = "Menus";
// The labels double as data: build_menus turns each into its message code with std::stoul, so a
// label has to start with a number. The order matters too, since the key walks expect "2" first,
// "4" second and "512" last.
const std::vector<std::string> iteration_labels = {"2",  "4",   "8",   "16",  "32",
                                                   "64", "128", "256", "384", "512"};

// A view under the bar that counts the presses it gets, to see which clicks reach the window.
class press_counter : public BView {
  public:
    explicit press_counter(BRect frame) : BView(frame, "pad", B_FOLLOW_ALL_SIDES, B_WILL_DRAW) {}
    void MouseDown(BPoint) override { ++presses; }
    // Read through pad_presses(). Zero means that the press which closed a menu was not passed on
    // to the view below it.
    int presses = 0;
};

constexpr const char *other_title = "Other";

// The main window's menus: "File" with one plain item, then "Palette", "Iterations" (ten items,
// "16" marked) and "Fractal type" in radio mode. Another window of the program stands beside
// it, behind it in the focus.
void build_menus(BRect frame) {
    auto *other = new BWindow(BRect(600, 100, 699, 199), other_title, B_TITLED_WINDOW, 0);
    other->Show();
    auto *window = new recording_window(frame, title);
    window->Lock();
    // This frame is only a starting size. Once the bar is in the window it takes the window's
    // width, and its height fits its font, which BarSpansTheWindowAndFitsItsFont checks.
    auto *bar = new BMenuBar(BRect(0, 0, 1000, 15), "MB");
    auto *file = new BMenu("File");
    file->AddItem(new BMenuItem("About...", new BMessage(8192)));
    bar->AddItem(file);
    // Builds one menu in radio mode. The code parameter is a plain function pointer, so the
    // lambdas given for it cannot capture anything. The marked label must be one of labels,
    // because the result of FindItem is used without a check.
    const auto add_radio = [bar](const char *name, const std::vector<std::string> &labels,
                                 std::uint32_t (*code)(std::size_t, const std::string &),
                                 const char *marked) {
        auto *menu = new BMenu(name);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            menu->AddItem(new BMenuItem(labels[i].c_str(), new BMessage(code(i, labels[i]))));
        }
        bar->AddItem(menu);
        menu->SetRadioMode(true);
        menu->FindItem(marked)->SetMarked(true);
    };
    // The codes count up from 96 by index: "Palette3" is at index 2 and sends 98.
    add_radio(
        "Palette", {"Palette1", "Palette2", "Palette3", "Palette4"},
        [](std::size_t i, const std::string &) { return static_cast<std::uint32_t>(96 + i); },
        "Palette1");
    // The code is the number in the label itself, so picking "256" sends 256 and the tests can
    // read the choice straight from the message.
    add_radio(
        "Iterations", iteration_labels,
        [](std::size_t, const std::string &l) { return static_cast<std::uint32_t>(std::stoul(l)); },
        "16");
    add_radio(
        "Fractal type", {"Lyapunov Space"},
        [](std::size_t, const std::string &) { return std::uint32_t{2049}; }, "Lyapunov Space");
    window->AddChild(bar);
    // Read only after AddChild, when the bar has its real height. A BRect includes its last row,
    // so the bar covers rows 0 to h and the pad starts at h + 1.
    const float h = bar->Bounds().Height();
    window->AddChild(new press_counter(BRect(0, h + 1, frame.Width(), frame.Height())));
    window->Show();
    window->Unlock();
}

class menu_test : public controls_test {
  protected:
    void open(BRect frame) {
        start([frame] { build_menus(frame); });
        ASSERT_TRUE(hands.wait_for_window(title));
    }

    // The labels of the marked items of the menu.
    std::vector<std::string> marked(const char *menu) {
        // The labels are copied into strings while the window is at hand, so the result stays
        // valid after with_window returns. The menu must exist in the bar: neither the item found
        // nor its submenu is checked.
        std::vector<std::string> labels;
        hands.with_window(title, [&](BWindow &w) {
            auto *bar = dynamic_cast<BMenuBar *>(w.FindView("MB"));
            BMenu *m = bar->FindItem(menu)->Submenu();
            for (std::int32_t i = 0; i < m->CountItems(); ++i) {
                if (m->ItemAt(i)->IsMarked()) labels.emplace_back(m->ItemAt(i)->Label());
            }
        });
        return labels;
    }

    bool bar_has_open_menu() {
        // Starts as true so that if the lambda never runs, the tests that expect a closed menu
        // fail instead of passing by accident.
        bool open = true;
        hands.with_window(title, [&](BWindow &w) {
            open = dynamic_cast<BMenuBar *>(w.FindView("MB"))->OpenMenuWindow() != nullptr;
        });
        return open;
    }

    int pad_presses() {
        // No real count is -1, so a lambda that did not run cannot be mistaken for "no presses".
        int n = -1;
        hands.with_window(title, [&](BWindow &w) {
            n = dynamic_cast<press_counter *>(w.FindView("pad"))->presses;
        });
        return n;
    }
};

TEST_F(menu_test, ChosenItemsMessageArrivesOnceAndTheRadioMarkMoves) {
    open(BRect(100, 100, 379, 299));
    ASSERT_TRUE(pick_menu_item(hands, title, "Iterations", "256"));
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{256});
    EXPECT_EQ(marked("Iterations"), std::vector<std::string>{"256"});
    EXPECT_FALSE(bar_has_open_menu());

    // The second pick shows that the mark leaves "256" and does not just spread to "2". The
    // received list keeps growing, so it now holds both codes in order.
    ASSERT_TRUE(pick_menu_item(hands, title, "Iterations", "2"));
    EXPECT_EQ(received(title), (std::vector<std::uint32_t>{256, 2}));
    EXPECT_EQ(marked("Iterations"), std::vector<std::string>{"2"});
}

TEST_F(menu_test, ItemOfAMenuNotInRadioModeSendsWithoutAMark) {
    open(BRect(100, 100, 379, 299));
    ASSERT_TRUE(pick_menu_item(hands, title, "File", "About..."));
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{8192});
    EXPECT_TRUE(marked("File").empty());
    // A pick in one menu must leave the radio mark of another where it was.
    EXPECT_EQ(marked("Iterations"), std::vector<std::string>{"16"});
}

// Ways of closing a menu without choosing; each must send nothing, keep the mark, keep the
// press from the views underneath, and leave the bar ready to open a menu again.
struct dismissal {
    const char *name;
    // title_frame is the frame of the "Iterations" title, measured while the test runs because it
    // depends on the font. The bar sits at the window's origin, so the frame also serves as window
    // coordinates for a click.
    void (*act)(driver &hands, BRect title_frame);
};

// The two Escape cases differ in which window gets the key. The point (40, 120) lies on the pad,
// since the bar is less than 40 high, so that case would raise the pad's count if the closing
// click were passed on.
const dismissal dismissals[] = {
    {"EscapeInTheWindow", [](driver &d, BRect) { d.key(title, B_ESCAPE); }},
    {"EscapeInThePopUp", [](driver &d, BRect) { d.key("Iterations", B_ESCAPE); }},
    {"ClickBelowTheBar", [](driver &d, BRect) { d.click(title, BPoint(40, 120)); }},
    {"ClickOnTheTitleAgain",
     [](driver &d, BRect t) {
         d.click(title, BPoint((t.left + t.right) / 2, (t.top + t.bottom) / 2));
     }},
    {"ClickInAnotherWindow", [](driver &d, BRect) { d.click(other_title, BPoint(10, 10)); }},
    {"FocusToAnotherProgram",
     [](driver &d, BRect) {
         // The focus change comes from the display, not from a press or key in a window, so the
         // test waits for its delivery, for ten seconds at most, before it looks at the menu.
         d.display().wait_delivered(d.display().focus_another_program(), std::chrono::seconds(10));
     }},
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter. Without
// it a failure would print the bytes of the struct.
void PrintTo(const dismissal &d, std::ostream *out) { *out << d.name; }

// menu_test already derives from the GoogleTest fixture class, so the parameter is added with
// WithParamInterface. TestWithParam would bring in a second Test base.
class menu_dismissal_test : public menu_test, public ::testing::WithParamInterface<dismissal> {};

TEST_P(menu_dismissal_test, ClosesTheMenuWithNoMessage) {
    open(BRect(100, 100, 379, 299));
    BRect title_frame;
    hands.with_window(title, [&](BWindow &w) {
        auto *bar = dynamic_cast<BMenuBar *>(w.FindView("MB"));
        // Titles are counted from 0 in the order build_menus adds them: File, Palette, Iterations,
        // so 2 is "Iterations".
        title_frame = bar->TitleFrame(2);
    });
    ASSERT_TRUE(open_menu(hands, title, "Iterations"));
    GetParam().act(hands, title_frame);
    ASSERT_TRUE(hands.wait_window_gone("Iterations"));
    // An empty list proves something only after the window has handled what was queued for it, so
    // the wait comes before the checks.
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_TRUE(received(title).empty());
    EXPECT_EQ(marked("Iterations"), std::vector<std::string>{"16"});
    EXPECT_FALSE(bar_has_open_menu());
    EXPECT_EQ(pad_presses(), 0);

    // The bar must still work after the dismissal. Finding 64 alone in the list also shows that
    // the dismissal did not send a message late.
    ASSERT_TRUE(pick_menu_item(hands, title, "Iterations", "64"));
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{64});
}

// The name field becomes part of the test's name, and GoogleTest accepts only unique names of
// letters, digits and underscores there. New rows in the table must keep to that.
INSTANTIATE_TEST_SUITE_P(Ways, menu_dismissal_test, ::testing::ValuesIn(dismissals),
                         [](const auto &info) { return std::string(info.param.name); });

// Keys pressed with the "Iterations" menu open ("16" marked, nothing highlighted), sent to the
// main window, which keeps the keyboard, or to the pop-up itself.
struct key_walk {
    const char *name;
    // True sends the keys to the pop-up's window, false to the main window. The pop-up is
    // addressed by its menu's name, "Iterations", so a walk that uses it should stay in that menu.
    bool to_popup;
    std::vector<std::int32_t> keys;
    std::vector<std::uint32_t> sent;  // the message that reaches the window, or none
};

// The walks start with no highlight, and the mark on "16" plays no part: the first Down goes to
// "2". In UpAndDownMoveOneItem the highlight goes 2, 4, 8 and back to 4. In
// LeftWrapsPastTheFirstMenu three Lefts go to Palette, File and then round to Fractal type, whose
// single item sends 2049.
const key_walk key_walks[] = {
    {"DownStartsAtTheFirstItem", false, {B_DOWN_ARROW, B_ENTER}, {2}},
    {"UpStartsAtTheLastItem", false, {B_UP_ARROW, B_ENTER}, {512}},
    {"DownWrapsToTheFirstItem", false, {B_UP_ARROW, B_DOWN_ARROW, B_SPACE}, {2}},
    {"UpAndDownMoveOneItem",
     false,
     {B_DOWN_ARROW, B_DOWN_ARROW, B_DOWN_ARROW, B_UP_ARROW, B_ENTER},
     {4}},
    {"RightOpensTheNextMenu", false, {B_RIGHT_ARROW, B_DOWN_ARROW, B_ENTER}, {2049}},
    {"LeftWrapsPastTheFirstMenu",
     false,
     {B_LEFT_ARROW, B_LEFT_ARROW, B_LEFT_ARROW, B_DOWN_ARROW, B_ENTER},
     {2049}},
    {"KeysInThePopUp", true, {B_DOWN_ARROW, B_DOWN_ARROW, B_ENTER}, {4}},
    {"EnterWithNothingHighlighted", false, {B_ENTER}, {}},
};

void PrintTo(const key_walk &w, std::ostream *out) { *out << w.name; }

class menu_key_test : public menu_test, public ::testing::WithParamInterface<key_walk> {
  protected:
    // A pop-up window carries its menu's name as its title, so an open menu is found by looking
    // for a window of that name. The four names must match those in build_menus.
    bool any_popup() {
        for (const char *menu : {"File", "Palette", "Iterations", "Fractal type"}) {
            if (hands.has_window(menu)) return true;
        }
        return false;
    }
};

TEST_P(menu_key_test, ArrowsMoveThroughTheMenusAndEnterPicks) {
    open(BRect(100, 100, 379, 299));
    ASSERT_TRUE(open_menu(hands, title, "Iterations"));
    for (std::int32_t key : GetParam().keys)
        hands.key(GetParam().to_popup ? "Iterations" : title, key);
    if (GetParam().sent.empty()) {
        // The key went from the window to the pop-up, and nothing came back.
        ASSERT_TRUE(hands.wait_idle(title));
        ASSERT_TRUE(hands.wait_idle("Iterations"));
        ASSERT_TRUE(hands.wait_idle(title));
        EXPECT_TRUE(bar_has_open_menu());
        // Enter picked nothing and left the menu open, so Escape closes it here. The checks below
        // then hold for this walk as for the others.
        hands.key(title, B_ESCAPE);
    }
    // Left and Right can end in another menu than "Iterations", so the wait covers the pop-ups of
    // the four menus. It also asks the bar, so that both the windows and the bar's own state agree
    // that nothing is open.
    ASSERT_TRUE(hands.wait_until([&] { return !any_popup() && !bar_has_open_menu(); }));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(received(title), GetParam().sent);
    EXPECT_EQ(pad_presses(), 0);
}

INSTANTIATE_TEST_SUITE_P(Walks, menu_key_test, ::testing::ValuesIn(key_walks),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(menu_test, TheHighlightFollowsTheArrows) {
    open(BRect(100, 100, 379, 299));
    ASSERT_TRUE(open_menu(hands, title, "Iterations"));
    // Three Downs from no highlight go 2, 4, 8.
    for (int i = 0; i < 3; ++i) hands.key(title, B_DOWN_ARROW);
    ASSERT_TRUE(hands.wait_idle(title));
    // The keys go to the main window but the highlight is drawn in the pop-up, so both must be
    // idle before the screenshot is taken.
    ASSERT_TRUE(hands.wait_idle("Iterations"));
    const picture shown = hands.screenshot("Iterations");
    // A highlighted item's row is filled with the accent colour out to its right end.
    const auto lit = [&](const std::string &label) {
        const std::optional<BRect> r = menu_item_frame(hands, title, "Iterations", label);
        if (!r) {
            ADD_FAILURE() << "no item " << label;
            return false;
        }
        const rgb_color a = platform::look::accent;
        // The sample is taken one pixel in from the item's right edge, at half its height, to see
        // whether the fill reaches that far.
        const std::uint32_t c =
            shown.at(static_cast<int>(r->right) - 1, static_cast<int>((r->top + r->bottom) / 2));
        // The picture's pixels hold red, green and blue from the high byte to the low one with no
        // alpha, so the accent is packed the same way before comparing.
        return c == (std::uint32_t{a.red} << 16 | std::uint32_t{a.green} << 8 | a.blue);
    };
    EXPECT_TRUE(lit("8"));
    // "4" was highlighted on the way and must have been cleared. "16" carries the radio mark,
    // which must not look like a highlight.
    EXPECT_FALSE(lit("4"));
    EXPECT_FALSE(lit("16"));
    hands.key(title, B_ESCAPE);
    EXPECT_TRUE(hands.wait_window_gone("Iterations"));
}

TEST_F(menu_test, ClicksReachTheViewsAgainOnceTheMenuIsClosed) {
    open(BRect(100, 100, 379, 299));
    ASSERT_TRUE(open_menu(hands, title, "Iterations"));
    hands.click(title, BPoint(40, 120));
    ASSERT_TRUE(hands.wait_window_gone("Iterations"));
    // The same point is clicked twice. The first click only closes the menu and the second reaches
    // the pad, so the count is 1; a 2 would mean the closing click leaked through.
    hands.click(title, BPoint(40, 120));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(pad_presses(), 1);
}

// Where the smallest main window (80 x 100) may stand; the screen's size is known only once the
// program runs, so positions are given from its edges.
struct placement {
    const char *name;
    // When set, the window's right edge lies exactly on the screen's right edge; otherwise the
    // window stands 20 pixels in from the left. from_bottom does the same for the vertical
    // position.
    bool from_right;
    bool from_bottom;
};

const placement placements[] = {
    {"TopLeft", false, false},
    {"BottomEdge", false, true},
    {"RightEdge", true, false},
    {"BottomRightCorner", true, true},
};

void PrintTo(const placement &p, std::ostream *out) { *out << p.name; }

class menu_placement_test : public menu_test, public ::testing::WithParamInterface<placement> {};

TEST_P(menu_placement_test, PopUpOfTheSmallestWindowShowsEveryItemOnTheScreen) {
    const BRect s = screen();
    const float x = GetParam().from_right ? s.right - 80 : s.left + 20;
    const float y = GetParam().from_bottom ? s.bottom - 100 : s.top + 20;
    open(BRect(x, y, x + 80, y + 100));
    ASSERT_TRUE(open_menu(hands, title, "Iterations"));
    ASSERT_TRUE(hands.wait_idle("Iterations"));

    const BRect popup = hands.frame("Iterations");
    EXPECT_GE(popup.left, s.left);
    EXPECT_GE(popup.top, s.top);
    EXPECT_LE(popup.right, s.right);
    EXPECT_LE(popup.bottom, s.bottom);
    // The pop-up does not cover the bar it came from.
    const BRect window = hands.frame(title);
    // The pop-up may open on either side of the bar. With the window's top at 20, it must start
    // below 30 or end above 20. The 10 is a loose bound, not the bar's height, which depends on
    // the font.
    const bool below = popup.top > window.top + 10;
    const bool above = popup.bottom < window.top;
    EXPECT_TRUE(below || above);

    // Every item's label is drawn inside the pop-up's picture.
    const picture shown = hands.screenshot("Iterations");
    // BRect edges are inclusive: a frame from 0 to 79 has a width of 79 but covers 80 pixels,
    // hence the + 1 here and the - 1 in the checks on the items.
    EXPECT_EQ(shown.width, popup.IntegerWidth() + 1);
    EXPECT_EQ(shown.height, popup.IntegerHeight() + 1);
    for (const std::string &label : iteration_labels) {
        // The item's frame is in the pop-up's own coordinates, so it can be compared with the
        // screenshot directly.
        const std::optional<BRect> item = menu_item_frame(hands, title, "Iterations", label);
        ASSERT_TRUE(item.has_value());
        EXPECT_LE(item->bottom, static_cast<float>(shown.height - 1)) << label;
        EXPECT_LE(item->right, static_cast<float>(shown.width - 1)) << label;
        EXPECT_GT(count_dark(shown, *item), 3) << "no label drawn for " << label;
    }
    hands.key(title, B_ESCAPE);
    EXPECT_TRUE(hands.wait_window_gone("Iterations"));
}

INSTANTIATE_TEST_SUITE_P(Positions, menu_placement_test, ::testing::ValuesIn(placements),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(menu_test, NarrowWindowReachesEveryMenuThroughTheOverflowTitle) {
    // At this width the four titles do not fit, so some of them can be reached only through the
    // overflow title.
    open(BRect(100, 100, 180, 200));
    BRect overflow;
    hands.with_window(title, [&](BWindow &w) {
        auto *bar = dynamic_cast<BMenuBar *>(w.FindView("MB"));
        overflow = bar->OverflowFrame();
        EXPECT_TRUE(bar->TitleFrame(0).IsValid());
        EXPECT_FALSE(bar->TitleFrame(3).IsValid());
        // Every title shown lies wholly left of the overflow title.
        for (std::int32_t i = 0; bar->TitleFrame(i).IsValid(); ++i) {
            EXPECT_LT(bar->TitleFrame(i).right, overflow.left);
        }
    });
    // Checked out here because a failed ASSERT inside the lambda would leave only the lambda, and
    // the clicks below need a valid frame.
    ASSERT_TRUE(overflow.IsValid());
    // The window runs from x 100 to 180, so 80 is its right edge in its own coordinates and the
    // overflow title ends flush with it.
    EXPECT_EQ(overflow.right, 80.0f);
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_GT(count_dark(hands.screenshot(title), overflow), 3) << "no overflow title drawn";

    ASSERT_TRUE(pick_menu_item(hands, title, "Iterations", "256"));
    ASSERT_TRUE(pick_menu_item(hands, title, "Fractal type", "Lyapunov Space"));
    ASSERT_TRUE(pick_menu_item(hands, title, "Palette", "Palette3"));
    // 98 is "Palette3", 96 plus its index 2. The codes are the same as in a wide window, so the
    // way through the overflow list adds no messages of its own.
    EXPECT_EQ(received(title), (std::vector<std::uint32_t>{256, 2049, 98}));
    EXPECT_EQ(marked("Iterations"), std::vector<std::string>{"256"});
    EXPECT_EQ(marked("Palette"), std::vector<std::string>{"Palette3"});

    // The list closes like a menu, and a wider window shows every title.
    hands.click(title, BPoint((overflow.left + overflow.right) / 2, 5));
    ASSERT_TRUE(hands.wait_for_window(BMenuBar::overflow_title));
    hands.key(title, B_ESCAPE);
    ASSERT_TRUE(hands.wait_window_gone(BMenuBar::overflow_title));
    hands.resize(title, 300, 120);
    ASSERT_TRUE(hands.wait_idle(title));
    hands.with_window(title, [](BWindow &w) {
        auto *bar = dynamic_cast<BMenuBar *>(w.FindView("MB"));
        EXPECT_FALSE(bar->OverflowFrame().IsValid());
        EXPECT_TRUE(bar->TitleFrame(3).IsValid());
    });
    // Still the three picks from above: opening and dismissing the overflow list and resizing the
    // window sent nothing.
    EXPECT_EQ(received(title).size(), 3u);
}

TEST_F(menu_test, BarSpansTheWindowAndFitsItsFont) {
    open(BRect(100, 100, 379, 299));
    // Run before and after the resize, since the bar has to follow the window's width, not just
    // take it once when it is added.
    const auto check_bar = [&] {
        hands.with_window(title, [](BWindow &w) {
            auto *bar = dynamic_cast<BMenuBar *>(w.FindView("MB"));
            EXPECT_EQ(bar->Bounds().Width(), w.Bounds().Width());
            // Height() is one less than the number of pixel rows, so 1 is added before comparing
            // with the height of a line of text.
            EXPECT_GE(bar->Bounds().Height() + 1, platform::look::line_height(*bar));
            EXPECT_LT(bar->Bounds().Height(), 40.0f);
        });
    };
    check_bar();
    hands.resize(title, 330, 150);
    ASSERT_TRUE(hands.wait_idle(title));
    check_bar();
    // Both titles are drawn in the bar.
    const picture shown = hands.screenshot(title);
    hands.with_window(title, [&](BWindow &w) {
        auto *bar = dynamic_cast<BMenuBar *>(w.FindView("MB"));
        for (std::int32_t i = 0; i < bar->CountItems(); ++i) {
            EXPECT_GT(count_dark(shown, bar->TitleFrame(i)), 3) << bar->ItemAt(i)->Label();
        }
    });
}

// Menus that follow the pointer: the bar's window keeps a drag that began on a title, as X's
// implicit grab does, so every step below goes to the main window, in its own coordinates.
class menu_pointer_test : public menu_test {
  protected:
    void SetUp() override { open(BRect(100, 100, 379, 299)); }

    BPoint title_centre(std::int32_t index) {
        BRect t;
        hands.with_window(title, [&](BWindow &w) {
            t = dynamic_cast<BMenuBar *>(w.FindView("MB"))->TitleFrame(index);
        });
        // Rounded down to whole pixels, as a pointer position is: a title from 0 to 45 gives 22,
        // not 22.5. No conversion is needed, because the bar starts at the window's origin.
        return {std::floor((t.left + t.right) / 2), std::floor((t.top + t.bottom) / 2)};
    }

    // The centre of the open menu's item, in the main window's coordinates.
    BPoint item_centre(const std::string &menu, const std::string &item) {
        const std::optional<BRect> r = menu_item_frame(hands, title, menu, item);
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded and the next line returns the origin in place of reading an empty optional.
        EXPECT_TRUE(r.has_value()) << menu << " / " << item;
        if (!r) return {};
        const BRect popup = hands.frame(menu);
        const BRect window = hands.frame(title);
        // Goes from the pop-up's coordinates to the screen's and from there to the main window's.
        // An item centre of (30, 8) in a pop-up at (150, 120), with the window at (100, 100),
        // becomes (80, 28).
        return BPoint(std::floor((r->left + r->right) / 2), std::floor((r->top + r->bottom) / 2)) +
               popup.LeftTop() - window.LeftTop();
    }

    // Moves in small steps, as a hand does.
    void glide(BPoint from, BPoint to) {
        // Starts at 1 because the pointer is already at from, and ends exactly on to when i is 6.
        // From x 10 to 70 the moves go to 20, 30, 40, 50, 60 and 70.
        for (int i = 1; i <= 6; ++i)
            hands.move(title, from + BPoint((to.x - from.x) * i / 6, (to.y - from.y) * i / 6));
    }
};

TEST_F(menu_pointer_test, PressOnATitleDragToAnItemAndReleasePicksIt) {
    const BPoint palette = title_centre(1);
    hands.press(title, palette);
    // The item's place can be asked for only once the pop-up is there, so the wait must come
    // before item_centre.
    ASSERT_TRUE(hands.wait_for_window("Palette"));
    const BPoint third = item_centre("Palette", "Palette3");
    glide(palette, third);
    hands.release(title, third);
    ASSERT_TRUE(hands.wait_window_gone("Palette"));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{98});
    EXPECT_EQ(marked("Palette"), std::vector<std::string>{"Palette3"});
}

TEST_F(menu_pointer_test, DragAlongTheBarOpensEachTitleAndPicksFromTheLast) {
    const BPoint palette = title_centre(1), iterations = title_centre(2);
    hands.press(title, palette);
    ASSERT_TRUE(hands.wait_for_window("Palette"));
    glide(palette, iterations);
    ASSERT_TRUE(hands.wait_for_window("Iterations"));
    // Sliding onto the next title must close the menu left behind as well as open the new one. The
    // button stays down throughout, so the release further on does the picking.
    ASSERT_TRUE(hands.wait_window_gone("Palette"));
    const BPoint item = item_centre("Iterations", "128");
    glide(iterations, item);
    hands.release(title, item);
    ASSERT_TRUE(hands.wait_window_gone("Iterations"));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{128});
}

TEST_F(menu_pointer_test, ReleaseOnTheTitleKeepsTheMenuOpenAndElsewhereClosesIt) {
    const BPoint file = title_centre(0);
    hands.click(title, file);
    ASSERT_TRUE(hands.wait_for_window("File"));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_TRUE(bar_has_open_menu());

    // Open again by a press, dragged off the bar and the menu and let go below them.
    hands.click(title, file);
    ASSERT_TRUE(hands.wait_window_gone("File"));
    hands.press(title, file);
    ASSERT_TRUE(hands.wait_for_window("File"));
    glide(file, BPoint(250, 150));
    hands.release(title, BPoint(250, 150));
    ASSERT_TRUE(hands.wait_window_gone("File"));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_TRUE(received(title).empty());
    // The release happens over the pad, but the press began on the bar, so the pad must not have
    // counted one.
    EXPECT_EQ(pad_presses(), 0);
}

TEST_F(menu_pointer_test, WithAMenuOpenThePointerOverAnotherTitleOpensThatMenu) {
    ASSERT_TRUE(open_menu(hands, title, "Palette"));
    // No button is held here, unlike in the drags above. The pointer crosses "Iterations" on its
    // way from title 1 to title 3, so that menu may open in passing; the test waits only for the
    // last one.
    glide(title_centre(1), title_centre(3));
    ASSERT_TRUE(hands.wait_for_window("Fractal type"));
    ASSERT_TRUE(hands.wait_window_gone("Palette"));
    // The menu opened so takes a click on its item as usual.
    const std::optional<BRect> item =
        menu_item_frame(hands, title, "Fractal type", "Lyapunov Space");
    ASSERT_TRUE(item.has_value());
    // This click goes to the pop-up's own window, so the item's frame is used without conversion.
    // The 4 pixels bring the point inside the item's corner.
    hands.click("Fractal type", BPoint(item->left + 4, item->top + 4));
    ASSERT_TRUE(hands.wait_window_gone("Fractal type"));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{2049});
}

}  // namespace
