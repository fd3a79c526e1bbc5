// BTextControl: a label and a one-line editable text in the shared look.
#include "platform/controls/text_control.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app/looper.h"
#include "platform/controls/look.h"
#include "platform/interface/private/display_server.h"
#include "platform/interface/window.h"
#include "platform/unicode/utf8.h"

namespace look = platform::look;
namespace utf8 = platform::utf8;

// Takes ownership of message, which is deleted with the control. sent_ is initialised from text_,
// so text_ has to stay declared before it in the class; both then start as the same cleaned line,
// and Escape before any Enter brings back the initial text.
BTextControl::BTextControl(BRect frame, const char *name, const char *label, const char *text,
                           BMessage *message, std::uint32_t resizing_mode, std::uint32_t flags)
    : BView(frame, name, resizing_mode, flags),
      label_(label != nullptr ? label : ""),
      message_(message),
      text_(utf8::one_line(text != nullptr ? text : "")),
      sent_(text_) {
    look::prepare(*this);
    // The label's width is rounded up to a whole pixel before the gap is added, so a label 40.3
    // wide puts the frame at 41 plus label_gap. Without a label the frame starts at the view's
    // left edge.
    divider_ = label_.empty() ? 0.0f : std::ceil(StringWidth(label_.c_str())) + look::label_gap;
    const auto end = static_cast<std::int32_t>(text_.size());
    anchor_ = end;
    caret_ = end;
}

BTextControl::~BTextControl() = default;

void BTextControl::SetText(const char *text) {
    const std::string line = utf8::one_line(text != nullptr ? text : "");
    {
        const std::lock_guard lock(mutex_);
        text_ = line;
        sent_ = line;
    }
    // The check runs after the lock is released, because mutex_ is not recursive and a check that
    // calls Text() would lock it again. The text is already in place here, so refuse counts as
    // merely invalid.
    valid_ = !check_ || check_(line) == edit_verdict::accept;
    const auto end = static_cast<std::int32_t>(line.size());
    anchor_ = end;
    caret_ = end;
    look::refresh(*this);
}

// Returns a copy made under the lock. The other methods take one such copy and work on it
// throughout, so their offsets and widths refer to a single text.
std::string BTextControl::Text() const {
    const std::lock_guard lock(mutex_);
    return text_;
}

bool BTextControl::IsValid() const { return valid_; }

// The pointer stays good as long as the control, since label_ is never changed after construction.
const char *BTextControl::Label() const { return label_.c_str(); }

// At 0, which negative values also become, Draw leaves the label out altogether.
void BTextControl::SetDivider(float x) {
    divider_ = std::max(0.0f, x);
    Invalidate();
}

float BTextControl::Divider() const { return divider_; }

// The looper is not owned. It is used at each send, so it must outlive the control or be replaced
// first.
void BTextControl::SetTarget(BLooper *target) { target_ = target; }

void BTextControl::SetModificationCheck(edit_check check) {
    check_ = std::move(check);
    // The text already in the field is judged again but never altered, even if the new check would
    // refuse it.
    valid_ = !check_ || check_(Text()) == edit_verdict::accept;
    Invalidate();
}

void BTextControl::SetMaxBytes(std::int32_t max) { max_bytes_ = std::max(max, 0); }

std::int32_t BTextControl::MaxBytes() const { return max_bytes_; }

void BTextControl::SetAllowedCharacters(const std::string &characters) { allowed_ = characters; }

// Filters first, then counts bytes, so dropped characters use up no room. With a limit of 10 and 8
// bytes kept, room is 2: a two-byte character goes in and whatever follows it does not.
std::string BTextControl::admitted(const std::string &text, std::size_t kept) const {
    // SetText ignores the limit, so kept can exceed it; the min then gives a room of 0 instead of
    // letting the unsigned subtraction wrap round.
    const std::size_t room =
        max_bytes_ > 0 ? static_cast<std::size_t>(max_bytes_) -
                             std::min<std::size_t>(kept, static_cast<std::size_t>(max_bytes_))
                       : text.size();
    std::string out;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(text.size());) {
        const std::int32_t end = utf8::next(text, i);
        const std::string_view character(text.data() + i, static_cast<std::size_t>(end - i));
        i = end;
        if (!allowed_.empty() && allowed_.find(character) == std::string::npos) continue;
        // Stops at the first character that does not fit rather than trying smaller ones after it,
        // so what goes in is an unbroken beginning of the allowed text.
        if (out.size() + character.size() > room) break;
        out += character;
    }
    return out;
}

void BTextControl::Select(std::int32_t start, std::int32_t end) {
    const std::string text = Text();
    anchor_ = utf8::boundary_at(text, start);
    caret_ = utf8::boundary_at(text, end);
    changed();
}

// The anchor may lie after the caret when a selection was extended to the left, so the two are put
// in order here.
void BTextControl::GetSelection(std::int32_t *start, std::int32_t *end) const {
    const std::int32_t a = anchor_, c = caret_;
    if (start != nullptr) *start = std::min(a, c);
    if (end != nullptr) *end = std::max(a, c);
}

std::int32_t BTextControl::Caret() const { return caret_; }

BRect BTextControl::TextRect() const {
    const BRect b = Bounds();
    const float inset = 1.0f + look::field_padding;
    return {divider_ + inset, 1.0f, b.right - inset, b.bottom - 1.0f};
}

// Measures the whole prefix in one piece rather than adding up the widths of single characters.
float BTextControl::x_of(const std::string &text, std::int32_t offset) const {
    return StringWidth(text.substr(0, static_cast<std::size_t>(offset)).c_str());
}

BPoint BTextControl::PointAt(std::int32_t offset) const {
    const std::string text = Text();
    const BRect r = TextRect();
    return {r.left - scroll_ + x_of(text, utf8::boundary_at(text, offset)), r.top};
}

// Undoes PointAt's mapping by comparing x with the width of the text up to each boundary. With
// boundaries at 0, 8 and 16 pixels, x = 11 is 11, 3 and 5 away and gives the second. On a tie the
// earlier boundary stays, as the comparison is strict.
std::int32_t BTextControl::OffsetAt(BPoint where) const {
    const std::string text = Text();
    const float x = where.x - (TextRect().left - scroll_);
    const std::vector<float> widths = StringWidths(text.c_str());
    std::int32_t best = 0;
    float distance = std::abs(x);
    // For empty text next returns 0, so the loop never starts and the offset is 0.
    for (std::int32_t i = utf8::next(text, 0); i > best; i = utf8::next(text, i)) {
        const float d = std::abs(x - widths[static_cast<std::size_t>(i)]);
        if (d < distance) {
            best = i;
            distance = d;
        }
        // next keeps returning the end once there, so without this break the loop would not
        // finish.
        if (i == static_cast<std::int32_t>(text.size())) break;
    }
    return best;
}

void BTextControl::changed() {
    // Scrolled so that the caret is inside the frame and no room is left empty at the right.
    const std::string text = Text();
    const float width = std::max(1.0f, TextRect().Width());
    // Another thread's SetText can change the text and the caret between the two reads, so the
    // caret is held within the copy being measured.
    const float caret =
        x_of(text, std::min<std::int32_t>(caret_, static_cast<std::int32_t>(text.size())));
    const float whole = StringWidth(text.c_str());
    // With a width of 100 and a caret at 250 at the end of the text, scroll_ becomes 150. If the
    // text then shrinks to 120 with the caret at its end, scroll_ first drops to 120 and the clamp
    // brings it to 21. The extra pixel leaves room for a caret after the last character.
    if (caret - scroll_ > width) scroll_ = caret - width;
    if (caret < scroll_) scroll_ = caret;
    scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, whole + 1.0f - width));
    Invalidate();
}

// Every typed, pasted, cut or deleted edit comes through here. The new text is built in a copy and
// stored only after the check has seen it, so a refusal leaves text, caret and validity as they
// were.
bool BTextControl::replace_selection(const std::string &typed) {
    std::int32_t start = 0, end = 0;
    GetSelection(&start, &end);
    std::string proposed = Text();
    start = utf8::boundary_at(proposed, start);
    end = utf8::boundary_at(proposed, end);
    const std::string inserted =
        admitted(typed, proposed.size() - static_cast<std::size_t>(end - start));
    // An empty typed is a deletion and goes on; typed text that was filtered down to nothing must
    // stop here, or it would delete the selection.
    if (inserted.empty() && !typed.empty()) return false;
    proposed.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start),
                     inserted);
    const edit_verdict verdict = check_ ? check_(proposed) : edit_verdict::accept;
    if (verdict == edit_verdict::refuse) return false;
    {
        const std::lock_guard lock(mutex_);
        text_ = std::move(proposed);
    }
    valid_ = verdict == edit_verdict::accept;
    const auto caret = start + static_cast<std::int32_t>(inserted.size());
    anchor_ = caret;
    caret_ = caret;
    changed();
    return true;
}

// Without extend both ends meet at the new place, which is how a selection is dropped.
void BTextControl::move_caret(std::int32_t to, bool extend) {
    caret_ = to;
    if (!extend) anchor_ = to;
    changed();
}

void BTextControl::send() {
    if (!valid_ || message_ == nullptr) return;
    // The text goes with the message, so that its receiver reads it on no other thread.
    BMessage sent(*message_);
    {
        // One lock covers both copies, so the text Escape restores is exactly the text that was
        // sent. message_ itself is left unchanged for the next Enter.
        const std::lock_guard lock(mutex_);
        sent_ = text_;
        sent.text = text_;
    }
    BLooper *target = target_ != nullptr ? target_ : Window();
    if (target != nullptr) target->PostMessage(&sent);
}

void BTextControl::Draw(BRect) {
    look::prepare(*this);
    const BRect b = Bounds();
    const std::string text = Text();
    std::int32_t start = 0, end = 0;
    GetSelection(&start, &end);
    start = utf8::boundary_at(text, start);
    end = utf8::boundary_at(text, end);
    const bool focused = IsFocus();

    const BRect frame(divider_, 0.0f, b.right, b.bottom);
    const BRect inner = TextRect();
    look::draw_box(*this, frame, look::field, look::border);

    // The text, scrolled; what falls outside the inner rectangle is painted over below.
    const float left = inner.left - scroll_;
    const float baseline = look::baseline_in(*this, frame);
    const float sel_left = left + x_of(text, start);
    const float sel_right = left + x_of(text, end);
    if (start < end) {
        SetHighColor(focused ? look::accent : look::trough);
        // The right edge is one pixel short of sel_right because a rectangle includes its last
        // pixel. Both sides are held to the inner rectangle, as a scrolled selection can reach
        // beyond it.
        FillRect(BRect(std::max(sel_left, inner.left), inner.top + 1.0f,
                       std::min(sel_right - 1.0f, inner.right), inner.bottom - 1.0f));
    }
    const auto piece = [&](std::int32_t from, std::int32_t to) {
        return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    };
    // Three pieces, so that the selected one can have its own colour over the highlight already
    // filled in. Each starts at the measured width of everything before it.
    look::draw_text(*this, piece(0, start).c_str(), left, baseline, look::text);
    look::draw_text(*this, piece(start, end).c_str(), sel_left, baseline,
                    focused ? look::accent_text : look::text);
    look::draw_text(*this, piece(end, static_cast<std::int32_t>(text.size())).c_str(), sel_right,
                    baseline, look::text);
    if (focused && start == end) {
        const float x = std::clamp(std::round(sel_left), inner.left, inner.right);
        SetHighColor(look::text);
        StrokeLine(BPoint(x, inner.top + 1.0f), BPoint(x, inner.bottom - 1.0f));
    }

    // The padding inside the frame, the frame itself, and the label left of it.
    SetHighColor(look::field);
    FillRect(BRect(frame.left + 1.0f, 1.0f, inner.left - 1.0f, b.bottom - 1.0f));
    FillRect(BRect(inner.right + 1.0f, 1.0f, frame.right - 1.0f, b.bottom - 1.0f));
    const bool valid = valid_;
    // Invalid takes precedence over focus, and the second rectangle makes its outline two pixels
    // thick.
    SetHighColor(!valid ? look::invalid : focused ? look::accent : look::border);
    StrokeRect(frame);
    if (!valid) StrokeRect(frame.InsetByCopy(1, 1));
    if (divider_ > 0.0f) {
        SetHighColor(look::background);
        // Must come after the text, since scrolled text can run left across the label's area; the
        // fill wipes it before the label is drawn.
        FillRect(BRect(0.0f, 0.0f, divider_ - 1.0f, b.bottom));
        look::draw_text(*this, label_.c_str(), 0.0f, baseline, look::text);
    }
}

void BTextControl::MouseDown(BPoint where) {
    MakeFocus(true);
    tracking_ = true;
    // With Shift the anchor stays where it was, so the click extends the existing selection.
    move_caret(OffsetAt(where), (modifiers() & B_SHIFT_KEY) != 0);
}

void BTextControl::MouseMoved(BPoint where, std::uint32_t buttons) {
    if (!tracking_ || buttons == 0) return;
    const std::int32_t to = OffsetAt(where);
    // Movement within the same character boundary causes no scrolling or redrawing.
    if (to != caret_) move_caret(to, true);
}

void BTextControl::MouseUp(BPoint) { tracking_ = false; }

void BTextControl::KeyDown(std::int32_t key, std::uint32_t modifiers) {
    const std::string text = Text();
    const auto size = static_cast<std::int32_t>(text.size());
    const std::int32_t caret = utf8::boundary_at(text, caret_);
    const bool shift = (modifiers & B_SHIFT_KEY) != 0;
    std::int32_t start = 0, end = 0;
    GetSelection(&start, &end);
    if (modifiers & B_CONTROL_KEY) {
        platform::display_server &display = platform::display_server::instance();
        switch (key) {
            case 'a':
                Select(0, size);
                return;
            case 'c':
            case 'x':
                if (start == end) return;
                // The clipboard is filled before a cut removes anything, so it holds the text even
                // if the check then refuses the removal.
                display.set_clipboard_text(text.substr(static_cast<std::size_t>(start),
                                                       static_cast<std::size_t>(end - start)));
                if (key == 'x') replace_selection("");
                return;
            case 'v':
                replace_selection(utf8::one_line(display.clipboard_text()));
                return;
            default:
                BView::KeyDown(key, modifiers);
                return;
        }
    }
    switch (key) {
        case B_LEFT_ARROW:
            // A plain arrow with a selection goes to its edge instead of moving by a character:
            // with 2 to 5 selected, Left goes to 2 and Right to 5.
            move_caret(shift || start == end ? utf8::previous(text, caret) : start, shift);
            return;
        case B_RIGHT_ARROW:
            move_caret(shift || start == end ? utf8::next(text, caret) : end, shift);
            return;
        case B_HOME:
            move_caret(0, shift);
            return;
        case B_END:
            move_caret(size, shift);
            return;
        case B_BACKSPACE:
            // With nothing selected, the anchor steps back so that the character before the caret
            // becomes the selection to remove. At offset 0 it stays put and nothing is removed.
            if (start == end) anchor_ = utf8::previous(text, caret);
            replace_selection("");
            return;
        case B_DELETE:
            if (start == end) anchor_ = utf8::next(text, caret);
            replace_selection("");
            return;
        case B_ENTER:
            // Only a missing message passes Enter on to BView. With a message but invalid text,
            // send does nothing and the key still ends here.
            if (message_ == nullptr) break;
            send();
            return;
        case B_ESCAPE: {
            // Put back as it was sent, whatever the check would say of getting there.
            std::string last;
            {
                const std::lock_guard lock(mutex_);
                last = sent_;
                text_ = last;
            }
            // The restored text is judged afresh, as the check may have been replaced since it was
            // sent.
            valid_ = !check_ || check_(last) == edit_verdict::accept;
            const auto last_end = static_cast<std::int32_t>(last.size());
            anchor_ = last_end;
            move_caret(last_end, false);
            return;
        }
        default:
            if (key >= B_SPACE && key != B_DELETE && !(modifiers & B_COMMAND_KEY)) {
                replace_selection(utf8::encode(key));
                return;
            }
            break;
    }
    BView::KeyDown(key, modifiers);
}
