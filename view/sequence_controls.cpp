// The control panel's rate sequence and warm-up: two checked text fields below the sliders, which
// the main window hands back to the view when Enter sends them.
#include "view/show_bit.h"

#include <charconv>
#include <optional>
#include <string>

#include "engine/jfractal.h"
#include "engine/sequence_text.h"
#include "platform/controls/string_view.h"
#include "platform/controls/text_control.h"
#include "platform/interface/window.h"
#include "view/colours_window.h"

namespace {

// The warm-up that text spells, digits only, if it is one the engine takes.
std::optional<std::int32_t> warm_up_steps(const std::string &text) {
    std::int32_t steps = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, steps);
    if (text.empty() || ec != std::errc() || ptr != end || steps < 0 ||
        steps > lyap_view::max_warm_up)
        return std::nullopt;
    return steps;
}

// The fields let in only these characters, typed or pasted, and only one more than the longest
// sequence written out, or than the largest warm-up, has: so what is let in but cannot be sent (a
// text that does not expand, a warm-up past its bound) is marked, not cut to one that can. A
// sequence's text takes the letters, the shorthand's counts, groups and spaces, and the generators'
// names and numbers (engine/sequence_text.h).
constexpr const char *sequence_characters = "ABCabc0123456789() :-.defhimnorstuDEFHIMNORSTU";
constexpr const char *digits = "0123456789";
const auto warm_up_digits =
    static_cast<std::int32_t>(std::to_string(lyap_view::max_warm_up).size());

// What the line below the Sequence field says of a text: nothing where it expands, else where and
// why it does not.
std::string sequence_verdict(const sequence_expansion &expanded) {
    if (expanded.ok()) return {};
    return "Sequence, at " + std::to_string(expanded.error_at) + ": " + expanded.error;
}

edit_verdict check_warm_up(const std::string &text) {
    return warm_up_steps(text) ? edit_verdict::accept : edit_verdict::invalid;
}

}  // namespace

void TShowBit::add_sequence_fields() {
    const lyap_view start;
    sequence_field = new BTextControl(BRect(10, 190, 190, 210), "sequence", "Sequence",
                                      start.sequence.c_str(), new BMessage(MSG_SEQUENCE_ENTERED));
    sequence_field->SetDivider(70);
    sequence_line =
        new BStringView(BRect(10, 212, 290, 223), "sequence_line", "", B_FOLLOW_LEFT, B_WILL_DRAW);
    // The check runs where the field's text changes: on the panel's thread as a person edits it,
    // and wherever SetText is called, always with the panel locked, so the line may be set there.
    sequence_field->SetModificationCheck([line = sequence_line](const std::string &text) {
        const sequence_expansion expanded = expand_sequence(text);
        line->SetText(sequence_verdict(expanded).c_str());
        return expanded.ok() ? edit_verdict::accept : edit_verdict::invalid;
    });
    sequence_field->SetAllowedCharacters(sequence_characters);
    sequence_field->SetMaxBytes(static_cast<std::int32_t>(lyap_view::max_sequence_length + 1));
    control_window->AddChild(sequence_field);
    warm_up_field =
        new BTextControl(BRect(10, 226, 190, 246), "warm_up", "Warm-up",
                         std::to_string(start.warm_up).c_str(), new BMessage(MSG_WARM_UP_ENTERED));
    warm_up_field->SetDivider(70);
    warm_up_field->SetModificationCheck(check_warm_up);
    warm_up_field->SetAllowedCharacters(digits);
    warm_up_field->SetMaxBytes(warm_up_digits);
    control_window->AddChild(warm_up_field);
    control_window->AddChild(sequence_line);
}

void TShowBit::AttachedToWindow() {
    // The panel's thread sends what Enter gives; its lock holds that thread off.
    control_window->Lock();
    sequence_field->SetTarget(Window());
    warm_up_field->SetTarget(Window());
    control_window->Unlock();
    colour_window->set_target(Window());
    // The arrow keys, Plus, Minus and Space reach the view.
    MakeFocus();
}

void TShowBit::untarget_sequence_fields() {
    control_window->Lock();
    sequence_field->SetTarget(nullptr);
    warm_up_field->SetTarget(nullptr);
    control_window->Unlock();
    colour_window->set_target(nullptr);
}

void TShowBit::show_sequence(const lyap_view &view) {
    sequence_field->SetText(sequence_as_written(view).c_str());
    warm_up_field->SetText(std::to_string(view.warm_up).c_str());
}

void TShowBit::sequence_entered(const std::string &text) {
    const lyap_view shown = current_view();
    lyap_view view = shown;
    if (!set_sequence_text(view, text).ok()) return;
    // The field keeps what was typed, letters alone in capitals, as the view now keeps it.
    control_window->Lock();
    sequence_field->SetText(sequence_as_written(view).c_str());
    control_window->Unlock();
    if (view == shown) return;
    if (view.sequence == shown.sequence) {
        // The same letters written another way: no exponent changes, so nothing is computed.
        shown_sequence_text = view.sequence_text;
        if (view_shown) view_shown(current_view(), view_source::panel);
        return;
    }
    show_view(view, view_source::panel);
}

void TShowBit::warm_up_entered(const std::string &text) {
    const std::optional<std::int32_t> steps = warm_up_steps(text);
    if (!steps) return;
    warm_up_field->SetText(std::to_string(*steps).c_str());
    lyap_view view = current_view();
    if (*steps == view.warm_up) return;
    view.warm_up = *steps;
    show_view(view, view_source::panel);
}
