// Text fields: editing with keys and the pointer, the clipboard, Enter and Escape, the owner's
// check, scrolling, and reading the text from another thread.
#include "platform/controls/text_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/look.h"
#include "platform/interface/font/font.h"
#include "platform/testing/field_driver.h"
#include "tests/platform/controls/controls_fixture.h"

namespace {

using namespace platform::testing;

// Types, presses keys, clicks and drags in text fields and checks the text, caret, selection,
// clipboard and sent messages that result. A test lists its input as steps; run() plays them one
// by one through the driver, waiting for the window to go idle after each, and facts() then takes
// a snapshot to compare. Offsets are in bytes of UTF-8, both in steps and in facts. Messages pile
// up in the recording window, so received() gives those of the whole test so far.
constexpr const char *title = "Fields";
constexpr std::uint32_t rate_sent = 5;

// What a person does to the field: type text, press a key, click or drag between offsets.
struct step {
    // Decides which members count: type uses text; key uses code and modifiers; click uses from
    // and modifiers; drag uses from and to.
    enum kind { type, key, click, drag } what;
    std::string text;
    std::int32_t code = 0;
    std::uint32_t modifiers = 0;
    std::int32_t from = 0;
    std::int32_t to = 0;
};
step typed(std::string text) { return {step::type, std::move(text)}; }
step pressed(std::int32_t code, std::uint32_t modifiers = 0) {
    return {step::key, {}, code, modifiers};
}
step clicked(std::int32_t at, std::uint32_t modifiers = 0) {
    return {step::click, {}, 0, modifiers, at};
}
step dragged(std::int32_t from, std::int32_t to) { return {step::drag, {}, 0, 0, from, to}; }

class text_control_test : public controls_test {
  protected:
    // Two fields: "rate" (wide, with a message) and "short" (narrow, without one).
    void SetUp() override {
        start([] {
            auto *window = new recording_window(BRect(100, 100, 399, 199), title);
            window->AddChild(new BTextControl(BRect(10, 10, 289, 30), "rate", "Rate:", "",
                                              new BMessage(rate_sent)));
            window->AddChild(
                new BTextControl(BRect(10, 50, 109, 70), "short", nullptr, "", nullptr));
            window->Show();
        });
        ASSERT_TRUE(hands.wait_for_window(title));
        ASSERT_TRUE(hands.wait_idle(title));
        hands.with_window(title, [&](BWindow &w) {
            rate = dynamic_cast<BTextControl *>(w.FindView("rate"));
            rate->MakeFocus(true);
        });
        ASSERT_NE(rate, nullptr);
    }

    // The field name only tells clicks and drags whose text their offsets belong to; typed text
    // and keys go to the focused field whatever is named here. A failed ASSERT ends run() but not
    // the test that called it.
    void run(const std::vector<step> &steps, const std::string &field = "rate") {
        for (const step &s : steps) {
            switch (s.what) {
                case step::type:
                    hands.type(title, s.text);
                    break;
                case step::key:
                    hands.key(title, s.code, s.modifiers);
                    break;
                case step::click:
                    // The point is looked up as the step runs, not beforehand, since earlier steps
                    // may have changed or scrolled the text.
                    hands.click(title, *text_point(hands, title, field, s.from), s.modifiers);
                    break;
                case step::drag:
                    hands.drag(title, *text_point(hands, title, field, s.from),
                               *text_point(hands, title, field, s.to));
                    break;
            }
            ASSERT_TRUE(hands.wait_idle(title));
        }
    }

    text_field_facts facts(const std::string &field = "rate") {
        return *text_field(hands, title, field);
    }

    BTextControl *rate = nullptr;
};

TEST_F(text_control_test, KeysAndThePointerEditAtTheCaret) {
    struct edit_case {
        const char *name;
        std::vector<step> steps;
        std::string text;
        // Byte offsets of the selection, in rising order even after a backward drag; equal when
        // there is just a caret.
        std::int32_t start, end;
    };
    const std::uint32_t shift = B_SHIFT_KEY;
    // "aé€" ends at 6 because its characters take 1, 2 and 3 bytes. In "shift extends" the caret
    // goes from 4 to 2, selecting CD, and x replaces both, leaving ABx with the caret at 3. In
    // "shift home" the caret first steps back to 2, so the selection is 0 to 2 and C stays out of
    // it.
    const edit_case cases[] = {
        {"typing appends", {typed("3.5")}, "3.5", 3, 3},
        {"UTF-8 text goes in whole", {typed("aé€")}, "aé€", 6, 6},
        // Typed text that is no UTF-8 brings no key for those bytes: no overlong backspace, no
        // character made of a cut one, and what follows them still arrives.
        {"bytes that are part of no character bring no key",
         {typed("ab\xc0\x88"), typed("\x80"
                                     "c\xed\xa0\x80\xe2\x82")},
         "abc",
         3,
         3},
        {"left then type inserts", {typed("AC"), pressed(B_LEFT_ARROW), typed("B")}, "ABC", 2, 2},
        {"home and end",
         {typed("b"), pressed(B_HOME), typed("a"), pressed(B_END), typed("c")},
         "abc",
         3,
         3},
        {"backspace and delete",
         {typed("ABCD"), pressed(B_LEFT_ARROW), pressed(B_LEFT_ARROW), pressed(B_BACKSPACE),
          pressed(B_DELETE)},
         "AD",
         1,
         1},
        {"backspace takes a whole character", {typed("aé"), pressed(B_BACKSPACE)}, "a", 1, 1},
        {"arrows step over a whole character",
         {typed("é"), pressed(B_LEFT_ARROW), typed("x")},
         "xé",
         1,
         1},
        {"edges stop the caret",
         {typed("a"), pressed(B_RIGHT_ARROW), pressed(B_HOME), pressed(B_LEFT_ARROW),
          pressed(B_BACKSPACE)},
         "a",
         0,
         0},
        {"shift extends and typing replaces",
         {typed("ABCD"), pressed(B_LEFT_ARROW, shift), pressed(B_LEFT_ARROW, shift), typed("x")},
         "ABx",
         3,
         3},
        {"shift home selects to the start",
         {typed("ABC"), pressed(B_LEFT_ARROW), pressed(B_HOME, shift)},
         "ABC",
         0,
         2},
        {"left ends a selection at its start",
         {typed("ABCD"), pressed(B_HOME), pressed(B_RIGHT_ARROW, shift),
          pressed(B_RIGHT_ARROW, shift), pressed(B_LEFT_ARROW)},
         "ABCD",
         0,
         0},
        {"backspace deletes the selection",
         {typed("ABCD"), pressed(B_HOME, shift), pressed(B_BACKSPACE)},
         "",
         0,
         0},
        {"ctrl+a selects all",
         {typed("ABCD"), pressed(B_HOME), pressed('a', B_CONTROL_KEY)},
         "ABCD",
         0,
         4},
        {"a click places the caret", {typed("ABCD"), clicked(1), typed("-")}, "A-BCD", 2, 2},
        {"a shift-click extends", {typed("ABCD"), clicked(1), clicked(3, shift)}, "ABCD", 1, 3},
        {"a drag selects", {typed("ABCDEF"), dragged(4, 1)}, "ABCDEF", 1, 4},
        {"ctrl keys insert nothing", {typed("AB"), pressed('q', B_CONTROL_KEY)}, "AB", 2, 2},
    };
    for (const edit_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one field, so what the last one typed has to go first.
        rate->SetText("");
        ASSERT_TRUE(hands.wait_idle(title));
        run(c.steps);
        const text_field_facts f = facts();
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.start, c.start);
        EXPECT_EQ(f.end, c.end);
    }
}

TEST_F(text_control_test, CopyCutAndPasteGoThroughTheClipboard) {
    // Left moves the caret from 11 to 10, so Shift+Home selects the first ten bytes and leaves out
    // the d.
    run({typed("hello world"), pressed(B_LEFT_ARROW), pressed(B_HOME, B_SHIFT_KEY),
         pressed('c', B_CONTROL_KEY)});
    EXPECT_EQ(hands.clipboard(), "hello worl");
    run({pressed('x', B_CONTROL_KEY)});
    EXPECT_EQ(facts().text, "d");
    run({pressed(B_END), pressed('v', B_CONTROL_KEY)});
    EXPECT_EQ(facts().text, "dhello worl");
    // Text from other programs: a line break at the end goes, others become spaces, and bytes
    // that are no UTF-8 are dropped.
    hands.set_clipboard("a\tb\nc\xff\xc3\n");
    // Ctrl+A makes the paste replace the old text. The tab turns into a space as well, and the
    // caret ends behind the pasted text with nothing selected, which the copy below relies on.
    run({pressed('a', B_CONTROL_KEY), pressed('v', B_CONTROL_KEY)});
    EXPECT_EQ(facts().text, "a b c");
    EXPECT_EQ(facts().caret, 5);
    // Copying nothing leaves the clipboard alone.
    run({pressed('c', B_CONTROL_KEY)});
    EXPECT_EQ(hands.clipboard(), "a\tb\nc\xff\xc3\n");
}

TEST_F(text_control_test, EnterSendsAndEscapePutsBackWhatWasSent) {
    run({typed("12"), pressed(B_ENTER)});
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{rate_sent});
    // Gives 123, then 0123 once Home has put the caret in front. None of this is sent, so Escape
    // goes back to 12, the text at the last Enter, and sends nothing itself.
    run({typed("3"), pressed(B_HOME), typed("0")});
    EXPECT_EQ(facts().text, "0123");
    run({pressed(B_ESCAPE)});
    EXPECT_EQ(facts().text, "12");
    EXPECT_EQ(facts().caret, 2);
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{rate_sent});
    // The message carries the text as Enter found it, so that its receiver need not read the
    // field from another thread.
    run({typed("4"), pressed(B_ENTER)});
    EXPECT_EQ(received_texts(title), (std::vector<std::string>{"12", "124"}));
}

TEST_F(text_control_test, TheOwnersCheckRefusesEditsAndMarksTextInvalid) {
    // Digits only, at most four, and a leading zero is not a number: invalid.
    hands.with_window(title, [&](BWindow &) {
        rate->SetModificationCheck([](const std::string &text) {
            // The check is given the text as it would be after the edit, not the typed character.
            // An empty text is accepted, which lets the field be cleared.
            if (text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
                return edit_verdict::refuse;
            return !text.empty() && text[0] == '0' ? edit_verdict::invalid : edit_verdict::accept;
        });
    });
    // Judged one character at a time: 1a and 12b are refused, 1234 fits, and 12345 is too long.
    run({typed("1a2b345")});
    EXPECT_EQ(facts().text, "1234");
    EXPECT_TRUE(facts().valid);
    // Negative insets grow the rectangle, by 4 pixels at the sides and 1 above and below, to take
    // in the field around the text.
    const BRect frame = facts().text_rect.InsetByCopy(-4, -1);
    EXPECT_EQ(count_pixels(hands.screenshot(title), frame, platform::look::invalid), 0);
    hands.set_clipboard("99x");
    // A paste is judged as a whole: 99x is refused, where typing would have let in the two nines.
    // The refusal also keeps the selection, as the Backspace that follows clears the field.
    run({pressed(B_HOME, B_SHIFT_KEY), pressed('v', B_CONTROL_KEY)});
    EXPECT_EQ(facts().text, "1234");
    run({pressed(B_BACKSPACE), typed("0")});
    EXPECT_EQ(facts().text, "0");
    EXPECT_FALSE(facts().valid);
    EXPECT_GT(count_pixels(hands.screenshot(title), frame, platform::look::invalid), 200);
    run({pressed(B_ENTER)});
    EXPECT_TRUE(received(title).empty());
    // 07 is still invalid; deleting the 0 leaves 7, which is valid, so this Enter sends the one
    // message of the test.
    run({typed("7"), pressed(B_HOME), pressed(B_DELETE), pressed(B_ENTER)});
    EXPECT_EQ(facts().text, "7");
    EXPECT_TRUE(facts().valid);
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{rate_sent});
}

TEST_F(text_control_test, TypingAndPastingLetInTheSameCharactersUpToTheLimit) {
    struct limit_case {
        const char *allowed;
        // In bytes, not characters; 0 sets no limit.
        std::int32_t max_bytes;
        std::string before;  // the field's text
        bool select_all;     // whether all of it is selected when the text goes in
        std::string text;
        std::string result;
    };
    // "bxb" after AAAA: b takes the fifth byte, x is not allowed and the last b has no room. With
    // AAAAA selected, the text that is replaced gives up its room, so bb fits. "-1 234 567" loses
    // its other characters first and is then cut to five digits, so they use up none of the limit.
    const limit_case cases[] = {
        {"ABab", 0, "", false, "AB AB", "ABAB"},
        {"ABab", 0, "", false, "ABBx", "ABB"},
        {"ABab", 0, "A", false, "xyz", "A"},
        {"ABab", 5, "", false, "ABABABAB", "ABABA"},
        {"ABab", 5, "AAAA", false, "bxb", "AAAAb"},
        {"ABab", 5, "AAAAA", false, "b", "AAAAA"},
        {"ABab", 5, "AAAAA", true, "bb", "bb"},
        // A character that does not fit whole stays out.
        {"", 5, "", false, "a\u00e9\u20ac", "a\u00e9"},
        {"0123456789", 5, "", false, "-1 234 567", "12345"},
    };
    for (const bool paste : {false, true}) {
        for (const limit_case &c : cases) {
            SCOPED_TRACE(std::string(paste ? "pasted " : "typed ") + c.text);
            hands.with_window(title, [&](BWindow &) {
                // These settings outlast a case, so they are replaced before SetText puts in the
                // next starting text.
                rate->SetAllowedCharacters(c.allowed);
                rate->SetMaxBytes(c.max_bytes);
            });
            // Leaves the caret at the end, which the result AAAAb depends on.
            rate->SetText(c.before.c_str());
            ASSERT_TRUE(hands.wait_idle(title));
            if (c.select_all) run({pressed('a', B_CONTROL_KEY)});
            if (paste) {
                hands.set_clipboard(c.text);
                run({pressed('v', B_CONTROL_KEY)});
            } else {
                run({typed(c.text)});
            }
            EXPECT_EQ(facts().text, c.result);
            EXPECT_EQ(facts().caret, static_cast<std::int32_t>(c.result.size()));
        }
    }
}

TEST_F(text_control_test, AClickOrADragMeasuresALongTextAFewTimesNotOncePerCharacter) {
    // Measuring every leading part of the text, as placing the caret once did, lays out some
    // n * n / 2 glyphs for n characters each time; measuring and drawing the whole text, a few
    // times n. The click and the drag are seven messages, each measuring and drawing it again.
    for (const std::int32_t n : {1000, 4000}) {
        SCOPED_TRACE(n);
        rate->SetText(std::string(static_cast<std::size_t>(n), 'w').c_str());
        run({pressed(B_END)});
        const BRect r = facts().text_rect;
        const BPoint middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // A running total, so the difference is what the click and the drag cost, without SetText
        // and End.
        const std::uint64_t before = platform::font::glyphs_placed();
        hands.click(title, middle);
        ASSERT_TRUE(hands.wait_idle(title));
        // Ends 5 pixels inside the left edge. End has scrolled the tail of the text into view, so
        // the caret lands near the first characters in sight, which for n = 4000 has to be within
        // 3941 to 3999.
        hands.drag(title, middle, BPoint(r.left + 5, middle.y), 0, 4);
        const std::uint64_t placed = platform::font::glyphs_placed() - before;
        EXPECT_LT(placed, 80u * static_cast<std::uint64_t>(n));
        // The caret went where the pointer was, among the characters in sight.
        EXPECT_GT(facts().caret, n - 60);
        EXPECT_LT(facts().caret, n);
    }
}

TEST_F(text_control_test, LongTextScrollsToKeepTheCaretInTheField) {
    hands.with_window(title, [](BWindow &w) { w.FindView("short")->MakeFocus(true); });
    const std::string long_text(60, 'w');
    run({typed(long_text)}, "short");
    const text_field_facts f = facts("short");
    EXPECT_EQ(f.text, long_text);
    const BPoint caret = *text_point(hands, title, "short", 60);
    EXPECT_GE(caret.x, f.text_rect.left);
    EXPECT_LE(caret.x, f.text_rect.right + 1);
    // The start is scrolled out of sight; Home brings it back.
    EXPECT_LT(text_point(hands, title, "short", 0)->x, f.text_rect.left);
    run({pressed(B_HOME)}, "short");
    EXPECT_EQ(text_point(hands, title, "short", 0)->x, f.text_rect.left);
}

TEST_F(text_control_test, TabMovesTheFocusAndEnterWithoutAMessageSendsNothing) {
    run({pressed(B_TAB)});
    EXPECT_EQ(focused_view(hands, title), "short");
    EXPECT_TRUE(facts("short").focused);
    EXPECT_FALSE(facts().focused);
    // x and Enter go to short, which has no message; Shift+Tab goes back to rate, whose own
    // message must not be sent either.
    run({typed("x"), pressed(B_ENTER), pressed(B_TAB, B_SHIFT_KEY), typed("y")});
    EXPECT_EQ(facts("short").text, "x");
    EXPECT_EQ(facts().text, "y");
    EXPECT_TRUE(received(title).empty());
    // The focused field has the accent frame; the other a plain one.
    const picture shown = hands.screenshot(title);
    // Rows 10 and 50 are the top edges of the two fields, taken over the full 300-pixel width of
    // the window.
    EXPECT_GT(count_pixels(shown, BRect(0, 10, 299, 10), platform::look::accent), 100);
    EXPECT_EQ(count_pixels(shown, BRect(0, 50, 299, 50), platform::look::accent), 0);
}

TEST_F(text_control_test, TextCanBeReadAndSetFromAnotherThread) {
    std::atomic<bool> typing{true};
    std::thread reader([&] {
        // Each read is one whole text the field had: a run of a's.
        while (typing) {
            // Reads while typing changes the text. An empty text passes too, since
            // find_first_not_of finds nothing in it.
            const std::string t = rate->Text();
            EXPECT_EQ(t.find_first_not_of('a'), std::string::npos) << t;
        }
    });
    run({typed(std::string(40, 'a'))});
    typing = false;
    reader.join();
    EXPECT_EQ(rate->Text(), std::string(40, 'a'));
    // Called without with_window: Text() gives the new value at once, with the line break made a
    // space, while the drawing comes later and is polled for.
    rate->SetText("set\nelsewhere");
    EXPECT_EQ(rate->Text(), "set elsewhere");
    EXPECT_TRUE(hands.wait_until(
        [&] { return count_dark(hands.screenshot(title), facts().text_rect) > 30; }));
    run({pressed(B_BACKSPACE)});
    EXPECT_EQ(rate->Text(), "set elsewher");
}

}  // namespace

namespace {

class window_shortcut_test : public controls_test {};

TEST_F(window_shortcut_test, AShortcutGoesToItsTargetBeforeTheFocusedFieldGetsTheKey) {
    constexpr std::uint32_t copied_elsewhere = 7, went_back = 8;
    start([] {
        auto *target = new recording_window(BRect(100, 300, 299, 399), "Target");
        target->Show();
        auto *window = new recording_window(BRect(100, 100, 399, 199), title);
        window->AddChild(new BTextControl(BRect(10, 10, 289, 30), "rate", "Rate:", "AB", nullptr));
        window->AddShortcut('c', B_CONTROL_KEY | B_SHIFT_KEY, new BMessage(copied_elsewhere),
                            target);
        // With no target given, the message goes to the window itself.
        window->AddShortcut(B_LEFT_ARROW, B_COMMAND_KEY, new BMessage(went_back));
        window->Show();
    });
    ASSERT_TRUE(hands.wait_for_window("Target"));
    ASSERT_TRUE(hands.wait_for_window(title));
    hands.with_window(title, [](BWindow &w) { w.FindView("rate")->MakeFocus(true); });
    // Selects AB, so the later Ctrl+C has something to copy.
    hands.key(title, 'a', B_CONTROL_KEY);
    // A capital C matches the shortcut added with a small c.
    hands.key(title, 'C', B_CONTROL_KEY | B_SHIFT_KEY);
    hands.key(title, B_LEFT_ARROW, B_COMMAND_KEY);
    // Keys that are no shortcut of the window stay the field's.
    hands.key(title, 'c', B_CONTROL_KEY);
    // Moves the caret from 2 to 1 with the other end held at 0.
    hands.key(title, B_LEFT_ARROW, B_SHIFT_KEY);
    ASSERT_TRUE(hands.wait_idle(title));
    ASSERT_TRUE(hands.wait_idle("Target"));
    EXPECT_EQ(received("Target"), std::vector<std::uint32_t>{copied_elsewhere});
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{went_back});
    EXPECT_TRUE(hands.wait_until([&] { return hands.clipboard() == "AB"; }));
    const text_field_facts f = *text_field(hands, title, "rate");
    EXPECT_EQ(f.start, 0);
    EXPECT_EQ(f.end, 1);
    EXPECT_EQ(f.caret, 1);

    // Once its target has quit, the shortcut reaches nothing, and the key nothing else.
    hands.close("Target");
    ASSERT_TRUE(hands.wait_window_gone("Target"));
    // The key still belongs to the shortcut: its message does not fall back to this window, and
    // the field's text stays as it was.
    hands.key(title, 'c', B_CONTROL_KEY | B_SHIFT_KEY);
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{went_back});
    EXPECT_EQ(text_field(hands, title, "rate")->text, "AB");
}

}  // namespace
