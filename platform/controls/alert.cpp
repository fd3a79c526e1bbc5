// BAlert: a modal window with an icon, wrapped text and right-aligned buttons; Go() waits for one.
#include "platform/controls/alert.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/controls/button.h"
#include "platform/controls/look.h"
#include "platform/interface/screen.h"
#include "platform/interface/view.h"
#include "platform/kernel/os.h"
#include "platform/unicode/utf8.h"

namespace platform {

namespace {

// Where Go() waits: shared, because the alert deletes itself on its own thread while the caller
// may still be reading the answer.
struct alert_answer {
    std::mutex mutex;
    std::condition_variable pressed;
    // Set once, under the mutex, by press() or by the destructor, whichever comes first. It never
    // goes back to false.
    bool done = false;
    // Stays -1 when the alert ends without a press; otherwise the button's position from the left,
    // starting at 0.
    std::int32_t index = -1;
};

constexpr float icon_size = 32.0f;
// The narrowest the text's lines get, however small the screen.
constexpr float narrowest_text = 40.0f;
// What button i posts to the alert: the first code plus i.
constexpr std::uint32_t first_button_code = 0x5f414230;  // '_AB0'

}  // namespace

struct alert_state {
    std::vector<std::string> buttons;
    std::vector<BRect> button_frames;  // in the alert's content view
    std::string text;
    std::vector<std::string> lines;  // the text, wrapped
    BPoint text_origin;              // the first line's baseline, left end
    float line_step = 0.0f;
    // Indexed by button; 0 means no shortcut. Three slots match the three labels the constructor
    // can take.
    char shortcuts[3] = {0, 0, 0};
    alert_type type = B_INFO_ALERT;
    std::shared_ptr<alert_answer> answer = std::make_shared<alert_answer>();
};

namespace {

// The longest start of word, cut at a character boundary, that fits width: at least one
// character, so that wrapping always moves on. Only the bytes that could fit are measured (no
// glyph is narrower than a quarter of a pixel), so a long word costs about its length.
std::size_t fitting_prefix(const BView &view, const std::string &word, float width) {
    const auto fits = [&](std::size_t length) {
        return view.StringWidth(word.substr(0, length).c_str()) <= width;
    };
    const auto boundary = [&](std::size_t offset) {
        return static_cast<std::size_t>(utf8::boundary_at(word, static_cast<std::int32_t>(offset)));
    };
    const auto after = [&](std::size_t offset) {
        return static_cast<std::size_t>(utf8::next(word, static_cast<std::int32_t>(offset)));
    };
    std::size_t high = boundary(std::min(word.size(), static_cast<std::size_t>(4.0f * width)));
    if (high == word.size() && fits(high)) return high;
    std::size_t low = after(0);
    while (low < high) {
        std::size_t middle = boundary(low + (high - low) / 2);
        if (middle <= low) middle = after(low);
        if (middle >= high) break;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return high > low && fits(high) ? high : low;
}

// The text in lines no wider than width, at spaces where it can and inside a word too long for
// a line of its own; at most max_lines, the last cut with an ellipsis when the text goes on.
std::vector<std::string> wrap(const BView &view, const std::string &text, float width,
                              std::size_t max_lines) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string paragraph =
            text.substr(start, end == std::string::npos ? end : end - start);
        std::string line;
        std::size_t pos = 0;
        while (pos <= paragraph.size() && lines.size() <= max_lines) {
            std::size_t next = paragraph.find(' ', pos);
            if (next == std::string::npos) next = paragraph.size();
            std::string word = paragraph.substr(pos, next - pos);
            const std::string longer = line.empty() ? word : line + " " + word;
            if (longer.size() <= 4 * static_cast<std::size_t>(width) &&
                view.StringWidth(longer.c_str()) <= width) {
                line = longer;
            } else {
                if (!line.empty()) lines.push_back(line);
                for (;;) {
                    const std::size_t cut = fitting_prefix(view, word, width);
                    if (cut == word.size() || lines.size() > max_lines) break;
                    lines.push_back(word.substr(0, cut));
                    word.erase(0, cut);
                }
                line = word;
            }
            pos = next + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos || lines.size() > max_lines) break;
        start = end + 1;
    }
    if (lines.size() > max_lines) {
        lines.resize(std::max<std::size_t>(max_lines, 1));
        std::string &last = lines.back();
        while (!last.empty() && view.StringWidth((last + "\u2026").c_str()) > width)
            last.resize(static_cast<std::size_t>(
                utf8::previous(last, static_cast<std::int32_t>(last.size()))));
        last += "\u2026";
    }
    return lines;
}

rgb_color icon_colour(alert_type type) {
    switch (type) {
        case B_WARNING_ALERT:
            return {196, 136, 32, 255};
        case B_STOP_ALERT:
            return {176, 52, 48, 255};
        default:
            return look::accent;
    }
}

const char *icon_glyph(alert_type type) {
    switch (type) {
        case B_IDEA_ALERT:
            return "?";
        case B_WARNING_ALERT:
        case B_STOP_ALERT:
            return "!";
        default:
            return "i";
    }
}

// The alert's content: draws the icon and the text; the buttons are its children.
class alert_view : public BView {
  public:
    alert_view(BRect frame, alert_state &state)
        : BView(frame, "alert", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), state_(state) {
        // Needed before the first Draw, because BAlert's constructor measures the text and labels
        // with this view.
        look::prepare(*this);
    }

    void Draw(BRect) override {
        alert_state &s = state_;
        look::prepare(*this);
        if (s.type != B_EMPTY_ALERT) {
            const BRect icon(look::alert_margin, look::alert_margin,
                             look::alert_margin + icon_size - 1.0f,
                             look::alert_margin + icon_size - 1.0f);
            look::draw_box(*this, icon, icon_colour(s.type), icon_colour(s.type));
            SetFontSize(std::floor(icon_size * 0.7f));
            const char *glyph = icon_glyph(s.type);
            font_height h;
            GetFontHeight(&h);
            const float x = std::floor(icon.left + (icon_size - StringWidth(glyph)) / 2.0f);
            // Centres the span from ascent to descent, not the baseline. With ascent 18 and
            // descent 4 the baseline lies (32 + 14) / 2 = 23 below the icon's top, leaving 5
            // pixels above and 5 below.
            const float y = std::floor(icon.top + (icon_size + h.ascent - h.descent) / 2.0f);
            look::draw_text(*this, glyph, x, y, look::accent_text);
            // Undoes the large glyph size: the lines were wrapped and spaced for the prepared
            // font.
            look::prepare(*this);
        }
        float y = s.text_origin.y;
        for (const std::string &line : s.lines) {
            look::draw_text(*this, line.c_str(), s.text_origin.x, y, look::text);
            y += s.line_step;
        }
    }

  private:
    // Borrowed from the BAlert, which deletes it in its destructor; nothing here may read it after
    // that.
    alert_state &state_;
};

}  // namespace

}  // namespace platform

BAlert::BAlert(const char *title, const char *text, const char *button0, const char *button1,
               const char *button2, button_width width, alert_type type)
    : BWindow(BRect(0, 0, 99, 99), title, B_MODAL_WINDOW,
              B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
      alert_(new platform::alert_state) {
    namespace look = platform::look;
    platform::alert_state &s = *alert_;
    s.type = type;
    s.text = text != nullptr ? text : "";
    for (const char *label : {button0, button1, button2}) {
        if (label == nullptr) break;
        s.buttons.emplace_back(label);
    }
    assert(!s.buttons.empty() && "an alert needs at least one button");

    auto *content = new platform::alert_view(BRect(0, 0, 99, 99), s);
    const float line = look::line_height(*content);
    s.line_step = line + 2.0f;
    const float text_left = type == B_EMPTY_ALERT
                                ? look::alert_margin
                                : look::alert_margin + platform::icon_size + look::alert_margin;
    // The alert fits the screen, whatever its text: narrower lines on a narrow screen, and the
    // lines that do not fit its height cut.
    const BRect screen = BScreen().Frame();
    const float wrap_width = std::max(
        std::min(look::alert_text_width, screen.Width() + 1.0f - text_left - look::alert_margin),
        platform::narrowest_text);
    const float button_height = line + 10.0f;
    const float room = screen.Height() + 1.0f - button_height - 3.0f * look::alert_margin;
    s.lines =
        platform::wrap(*content, s.text, wrap_width,
                       static_cast<std::size_t>(std::max(1.0f, std::floor(room / s.line_step))));
    float text_width = 0.0f;
    for (const std::string &l : s.lines)
        text_width = std::max(text_width, content->StringWidth(l.c_str()));
    text_width = std::ceil(text_width);

    const float text_height = s.line_step * static_cast<float>(s.lines.size());
    const float body_height =
        std::max(text_height, type == B_EMPTY_ALERT ? 0.0f : platform::icon_size);

    // Buttons: each fits its label, or, with B_WIDTH_FROM_WIDEST, all are as wide as the widest.
    std::vector<float> widths;
    for (const std::string &b : s.buttons) {
        const float fit = std::ceil(content->StringWidth(b.c_str())) + 2.0f * look::button_padding;
        widths.push_back(width == B_WIDTH_FROM_LABEL ? fit : std::max(fit, look::button_min_width));
    }
    if (width == B_WIDTH_FROM_WIDEST) {
        const float widest = *std::max_element(widths.begin(), widths.end());
        std::fill(widths.begin(), widths.end(), widest);
    }
    float buttons_width = look::button_gap * static_cast<float>(widths.size() - 1);
    for (float w : widths) buttons_width += w;

    const float w =
        std::max(text_left + text_width, look::alert_margin + buttons_width) + look::alert_margin;
    const float h =
        look::alert_margin + body_height + look::alert_margin + button_height + look::alert_margin;
    // Text and icon share the body; the text starts at the top, the icon beside it.
    s.text_origin =
        BPoint(text_left, look::alert_margin +
                              look::baseline_in(*content, BRect(0, 0, 0, s.line_step - 1.0f)));

    float right = w - 1.0f - look::alert_margin;
    const float button_top = h - look::alert_margin - button_height;
    s.button_frames.resize(widths.size());
    for (std::size_t i = widths.size(); i-- > 0;) {
        s.button_frames[i] =
            BRect(right - widths[i] + 1.0f, button_top, right, button_top + button_height - 1.0f);
        right -= widths[i] + look::button_gap;
    }

    for (std::size_t i = 0; i < s.buttons.size(); ++i) {
        auto *button =
            new BButton(s.button_frames[i], "button", s.buttons[i].c_str(),
                        new BMessage(platform::first_button_code + static_cast<std::uint32_t>(i)));
        // The last button is the default one, which Enter presses.
        button->MakeDefault(i + 1 == s.buttons.size());
        content->AddChild(button);
    }

    ResizeTo(w - 1.0f, h - 1.0f);
    content->ResizeTo(w - 1.0f, h - 1.0f);
    AddChild(content);
    centre_on_screen();
}

void BAlert::centre_on_screen() {
    const BRect screen = BScreen().Frame();
    const BRect b = Bounds();
    // Rounded down to whole pixels: a screen Width() of 1919 and an alert Width() of 300 give
    // 809.5, so the offset is 809.
    MoveTo(BPoint(std::floor(screen.left + (screen.Width() - b.Width()) / 2.0f),
                  std::floor(screen.top + (screen.Height() - b.Height()) / 2.0f)));
}

BAlert::~BAlert() {
    // An alert that ends without a press (the application quitting) still lets Go() return.
    const std::shared_ptr<platform::alert_answer> answer = alert_->answer;
    {
        std::lock_guard<std::mutex> lock(answer->mutex);
        // After a press the answer is already set, and the index chosen there must survive.
        if (!answer->done) {
            answer->done = true;
            answer->index = -1;
        }
    }
    answer->pressed.notify_all();
    delete alert_;
}

BRect BAlert::ButtonFrame(std::int32_t index) const {
    if (index < 0 || index >= CountButtons()) return {};
    return alert_->button_frames[static_cast<std::size_t>(index)];
}

std::int32_t BAlert::CountButtons() const {
    return static_cast<std::int32_t>(alert_->buttons.size());
}

const char *BAlert::Text() const { return alert_->text.c_str(); }

// An index outside 0 to 2 is ignored. One without a button is stored but has no effect, since
// DispatchMessage looks only at existing buttons.
void BAlert::SetShortcut(std::int32_t index, char key) {
    if (index >= 0 && index < 3) alert_->shortcuts[index] = key;
}

// Blocks the caller until a press or the alert's end. The alert deletes itself, so the caller must
// not use the pointer afterwards.
std::int32_t BAlert::Go() {
    assert((be_app == nullptr || find_thread(nullptr) != be_app->Thread()) &&
           "Go() on the display thread would stop the display that the alert needs");
    // Copied before Show(): from then on a press can delete the alert, and alert_ with it, at any
    // moment.
    const std::shared_ptr<platform::alert_answer> answer = alert_->answer;
    // The screen is known for sure only once the display runs: centred again as it is shown.
    centre_on_screen();
    Show();
    std::unique_lock<std::mutex> lock(answer->mutex);
    // Testing done also covers a press that came before the wait began, whose notification nobody
    // heard.
    answer->pressed.wait(lock, [&] { return answer->done; });
    return answer->index;
}

void BAlert::DispatchMessage(BMessage *message) {
    // Unsigned on purpose: a code below the first wraps round to a huge number, so the single
    // comparison rejects both sides. 0x5f414231 gives 1, the second button.
    const std::uint32_t button = message->what - platform::first_button_code;
    if (button < alert_->buttons.size()) {
        press(static_cast<std::int32_t>(button));
        return;
    }
    if (message->what == B_KEY_DOWN) {
        const platform::alert_state &s = *alert_;
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(s.buttons.size()); ++i) {
            // Shortcuts are tried before Enter, so one set to B_ENTER overrides the default
            // button. The match is exact, so case matters.
            if (s.shortcuts[i] != 0 && s.shortcuts[i] == message->key) {
                press(i);
                return;
            }
        }
        if (message->key == B_ENTER) {
            press(static_cast<std::int32_t>(s.buttons.size()) - 1);
            return;
        }
    }
    BWindow::DispatchMessage(message);
}

void BAlert::press(std::int32_t index) {
    const std::shared_ptr<platform::alert_answer> answer = alert_->answer;
    {
        std::lock_guard<std::mutex> lock(answer->mutex);
        // The first answer is final; a later call neither changes it nor quits again.
        if (answer->done) return;
        answer->done = true;
        answer->index = index;
    }
    answer->pressed.notify_all();
    // On the alert's own thread: it is deleted there once this message returns.
    Quit();
}
