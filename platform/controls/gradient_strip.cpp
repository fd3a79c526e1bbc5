// BGradientStrip: the framed row of colours and the stops' handles, in the shared look.
#include "platform/controls/gradient_strip.h"

#include <algorithm>
#include <cmath>

#include "platform/app/looper.h"
#include "platform/controls/look.h"
#include "platform/interface/window.h"

namespace look = platform::look;
using platform::gradient_stop;

namespace {

// Draws a row of colours with a handle per stop, turns presses, drags and keys into edits of the
// stop list, and posts the edited list to the target. The owner's setters and the window's thread
// share the stops, colours, selection and limits under mutex_, which is not recursive: it is
// released before calling anything that locks it again, such as HandleFrame() or send(). A press
// stores a snapshot of the stops, and each move of the drag is worked out from that snapshot
// rather than from the previous move. Drawing and hit testing use the same geometry, so a handle
// is pressed where it is seen.
constexpr float half_handle = 4.0f;  // a handle is 2 x 4 + 1 columns wide, centred on its stop
constexpr float tip_height = 4.0f;   // the handle's point, under the row

// The sample of n that the column at offset (from the row's first column) of span + 1 shows.
std::size_t sample_of(float offset, float span, std::size_t n) {
    // One sample, or a row one column wide, would lead to a division by zero or a pointless one.
    // For n = 0 the result is not a valid index, so callers test for an empty list first.
    if (n <= 1 || span <= 0.0f) return 0;
    // With 3 samples over a span of 100, offset 24 gives 0.48 and sample 0, offset 25 gives 0.5
    // and rounds up to sample 1, and offset 75 gives 1.5 and sample 2.
    const double k = std::round(static_cast<double>(offset) * static_cast<double>(n - 1) / span);
    return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(n - 1)));
}

}  // namespace

// The width decides where each sample and handle falls, so the full-update flag is added whatever
// flags the caller passes: a resize must redraw the whole strip.
BGradientStrip::BGradientStrip(BRect frame, const char *name, BMessage *message,
                               std::uint32_t resizing_mode, std::uint32_t flags)
    : BView(frame, name, resizing_mode, flags | B_FULL_UPDATE_ON_RESIZE),
      message_(message != nullptr ? message : new BMessage(default_what)) {
    look::prepare(*this);
}

BGradientStrip::~BGradientStrip() = default;

void BGradientStrip::SetStops(std::vector<gradient_stop> stops) {
    // NaN would pass through clamp and break the ordering that the sort relies on, so it becomes 0
    // first.
    for (gradient_stop &s : stops)
        s.position = std::isnan(s.position) ? 0.0 : std::clamp(s.position, 0.0, 1.0);
    std::stable_sort(
        stops.begin(), stops.end(),
        [](const gradient_stop &a, const gradient_stop &b) { return a.position < b.position; });
    {
        const std::lock_guard lock(mutex_);
        stops_ = std::move(stops);
        // The selection is kept by index, not by stop: index 2 stays selected even if another stop
        // is now there, while index 4 is dropped when only 4 stops remain.
        if (selected_ >= static_cast<std::int32_t>(stops_.size())) selected_ = -1;
    }
    look::refresh(*this);
}

std::vector<gradient_stop> BGradientStrip::Stops() const {
    const std::lock_guard lock(mutex_);
    return stops_;
}

void BGradientStrip::SetColours(std::vector<rgb_color> colours) {
    {
        const std::lock_guard lock(mutex_);
        colours_ = std::move(colours);
    }
    look::refresh(*this);
}

void BGradientStrip::Select(std::int32_t index) {
    {
        const std::lock_guard lock(mutex_);
        selected_ = index >= 0 && index < static_cast<std::int32_t>(stops_.size()) ? index : -1;
    }
    look::refresh(*this);
}

std::int32_t BGradientStrip::Selected() const {
    const std::lock_guard lock(mutex_);
    return selected_;
}

void BGradientStrip::SetLimits(std::int32_t fewest, std::int32_t most) {
    const std::lock_guard lock(mutex_);
    // Limits of 5 and 3 become 5 and 5, and a negative minimum becomes 0. Stops already in the
    // list are not trimmed to fit.
    fewest_ = std::max(0, fewest);
    most_ = std::max(fewest_, most);
}

void BGradientStrip::SetTarget(BLooper *target) { target_ = target; }

std::optional<std::vector<gradient_stop>> BGradientStrip::StopsIn(const BMessage &message) {
    const std::int32_t count = message.CountValues(position_field);
    if (count != message.CountValues(colour_field)) return std::nullopt;
    std::vector<gradient_stop> stops;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::optional<double> position = message.FindDouble(position_field, i);
        const std::optional<rgb_color> colour = message.FindColor(colour_field, i);
        // One unreadable entry rejects the whole list. Positions are returned as found; SetStops()
        // does the clamping and sorting.
        if (!position || !colour) return std::nullopt;
        stops.push_back({*position, *colour});
    }
    return stops;
}

BRect BGradientStrip::RowFrame() const {
    const BRect b = Bounds();
    return {half_handle, 1.0f, std::max(half_handle, b.right - half_handle),
            std::max(1.0f, b.bottom - handle_height - 1.0f)};
}

float BGradientStrip::ColumnOf(double position) const {
    const BRect row = RowFrame();
    return row.left + static_cast<float>(std::round(position * row.Width()));
}

BRect BGradientStrip::HandleFrame(std::int32_t index) const {
    double position = 0.0;
    {
        const std::lock_guard lock(mutex_);
        // The list may have shrunk on another thread since the caller got the index, so the range
        // is checked under the same lock as the read.
        if (index < 0 || index >= static_cast<std::int32_t>(stops_.size())) return {};
        position = stops_[static_cast<std::size_t>(index)].position;
    }
    const float x = ColumnOf(position);
    return {x - half_handle, RowFrame().bottom + 2.0f, x + half_handle, Bounds().bottom};
}

void BGradientStrip::Draw(BRect) {
    look::prepare(*this);
    std::vector<gradient_stop> stops;
    std::vector<rgb_color> colours;
    std::int32_t selected = -1;
    {
        // Copies taken under one lock give a consistent picture, and other threads need not wait
        // for the drawing.
        const std::lock_guard lock(mutex_);
        stops = stops_;
        colours = colours_;
        selected = selected_;
    }
    const BRect row = RowFrame();
    SetHighColor(IsFocus() ? look::accent : look::border);
    StrokeRect(row.InsetByCopy(-1.0f, -1.0f));
    if (colours.empty()) {
        SetHighColor(look::trough);
        FillRect(row);
    }
    // Columns that show the same sample are filled as one.
    for (float x = row.left; x <= row.right && !colours.empty();) {
        const std::size_t k = sample_of(x - row.left, row.Width(), colours.size());
        float end = x;
        // Since end starts at x, each pass moves on by at least one column. Two colours over a
        // width of 200 take two fills: offsets 0 to 99, then 100 to 200.
        while (end + 1.0f <= row.right &&
               sample_of(end + 1.0f - row.left, row.Width(), colours.size()) == k)
            end += 1.0f;
        SetHighColor(colours[k]);
        FillRect(BRect(x, row.top, end, row.bottom));
        x = end + 1.0f;
    }
    // The handles, the selected one last so that it is on top.
    const auto handle = [&](std::size_t i) {
        const bool chosen = static_cast<std::int32_t>(i) == selected;
        const rgb_color edge = chosen ? look::accent : look::border;
        const float x = ColumnOf(stops[i].position);
        const float top = row.bottom + 2.0f;
        SetHighColor(edge);
        FillTriangle(BPoint(x, top), BPoint(x - half_handle, top + tip_height),
                     BPoint(x + half_handle, top + tip_height));
        const BRect box(x - half_handle, top + tip_height, x + half_handle, Bounds().bottom);
        look::draw_box(*this, box, stops[i].colour, edge);
        if (chosen) {
            SetHighColor(look::accent);
            // A second line inside the box edge makes the selected handle's frame thicker.
            StrokeRect(box.InsetByCopy(1.0f, 1.0f));
        }
    };
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (static_cast<std::int32_t>(i) != selected) handle(i);
    if (selected >= 0 && selected < static_cast<std::int32_t>(stops.size()))
        handle(static_cast<std::size_t>(selected));
}

std::int32_t BGradientStrip::handle_at(BPoint where) const {
    std::int32_t selected = -1;
    std::int32_t count = 0;
    {
        const std::lock_guard lock(mutex_);
        selected = selected_;
        count = static_cast<std::int32_t>(stops_.size());
    }
    if (selected >= 0 && HandleFrame(selected).Contains(where)) return selected;
    for (std::int32_t i = count - 1; i >= 0; --i)
        if (HandleFrame(i).Contains(where)) return i;
    return -1;
}

double BGradientStrip::position_at(float x) const {
    const BRect row = RowFrame();
    // A row without width has no scale to divide by. Otherwise, with a row from 4 to 204, column
    // 54 gives 50 / 200 = 0.25, and a press left of the row gives 0.
    if (row.Width() <= 0.0f) return 0.0;
    return std::clamp(static_cast<double>(x - row.left) / row.Width(), 0.0, 1.0);
}

// Reads the colours and stops without locking, so the caller must hold mutex_.
rgb_color BGradientStrip::colour_at(double position) const {
    if (!colours_.empty()) {
        const BRect row = RowFrame();
        // Uses the same column and sample steps as Draw(), so an added stop takes the colour on
        // show there.
        return colours_[sample_of(ColumnOf(position) - row.left, row.Width(), colours_.size())];
    }
    if (stops_.empty()) return {0, 0, 0, 255};
    gradient_stop before = stops_.front();
    // Needs the stops in order. With stops at 0.2 and 0.6, position 0.1 keeps the first stop's
    // colour, 0.5 also takes the first, and 0.6 the second.
    for (const gradient_stop &s : stops_)
        if (s.position <= position) before = s;
    return before.colour;
}

void BGradientStrip::MouseDown(BPoint where) {
    MakeFocus(true);
    const BMessage *press = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    std::int32_t hit = handle_at(where);
    if (hit < 0) {
        // A single press off the handles returns before the drag fields are set, so no drag
        // begins.
        if (press == nullptr || press->clicks < 2) return;
        {
            const std::lock_guard lock(mutex_);
            if (static_cast<std::int32_t>(stops_.size()) >= most_) return;
            const double position = position_at(where.x);
            const gradient_stop added{position, colour_at(position)};
            const auto at =
                std::upper_bound(stops_.begin(), stops_.end(), position,
                                 [](double p, const gradient_stop &s) { return p < s.position; });
            hit = static_cast<std::int32_t>(at - stops_.begin());
            stops_.insert(at, added);
            selected_ = hit;
        }
        Invalidate();
        send(change::added, true);
    } else if (hit != Selected()) {
        {
            const std::lock_guard lock(mutex_);
            selected_ = hit;
        }
        Invalidate();
        send(change::selected, true);
    }
    const std::lock_guard lock(mutex_);
    dragging_ = true;
    dragged_ = hit;
    // Taken after a possible insertion, so the snapshot includes the new stop and the held press
    // can drag it.
    pressed_ = stops_;
    pressed_x_ = where.x;
    drag_sent_ = false;
}

void BGradientStrip::MouseMoved(BPoint where, std::uint32_t buttons) {
    if (dragging_ && buttons != 0) drag_to(where, false);
}

void BGradientStrip::MouseUp(BPoint where) {
    if (dragging_) drag_to(where, true);
}

void BGradientStrip::drag_to(BPoint where, bool final) {
    const bool off = where.y < -off_distance || where.y > Bounds().bottom + off_distance;
    // Starting from the snapshot is what brings a stop back when the pointer returns to the strip
    // after dragging it off.
    std::vector<gradient_stop> next = pressed_;
    const auto d = static_cast<std::size_t>(dragged_);
    bool changed = false;
    bool removing = false;
    {
        const std::lock_guard lock(mutex_);
        // At the fewest stops a pointer far off the strip still moves the stop sideways instead of
        // removing it.
        removing = off && static_cast<std::int32_t>(pressed_.size()) > fewest_;
        if (removing) {
            next.erase(next.begin() + dragged_);
        } else {
            const double low = d > 0 ? pressed_[d - 1].position : 0.0;
            const double high = d + 1 < pressed_.size() ? pressed_[d + 1].position : 1.0;
            const double width = std::max(1.0f, RowFrame().Width());
            // With a row width of 200, a stop pressed at 0.5 and dragged 20 pixels right goes to
            // 0.6, unless its right neighbour is nearer. The width is at least 1 here, so the
            // division holds.
            next[d].position =
                std::clamp(pressed_[d].position + (where.x - pressed_x_) / width, low, high);
        }
        // Compared before the move below, which leaves next without its contents.
        changed = next != stops_;
        stops_ = std::move(next);
        selected_ = removing ? -1 : dragged_;
    }
    const change what = removing ? change::removed : change::moved;
    if (changed) {
        Invalidate();
        send(what, false);
        drag_sent_ = true;
    }
    if (!final) return;
    dragging_ = false;
    // A release that itself changes the stops sends twice, first not final, then final. A press
    // and release without a change sends nothing from here. The final message names how the drag
    // ended, so a stop dragged off and back reports moved.
    if (drag_sent_) send(what, true);
}

void BGradientStrip::KeyDown(std::int32_t key, std::uint32_t modifiers) {
    const bool move = key == B_LEFT_ARROW || key == B_RIGHT_ARROW;
    const bool remove = key == B_DELETE || key == B_BACKSPACE;
    if (!move && !remove) {
        BView::KeyDown(key, modifiers);
        return;
    }
    bool changed = false;
    {
        const std::lock_guard lock(mutex_);
        // A key during a drag would be overwritten by the next move, which rebuilds the list from
        // the snapshot.
        if (dragging_ || selected_ < 0) return;
        const auto i = static_cast<std::size_t>(selected_);
        if (remove) {
            if (static_cast<std::int32_t>(stops_.size()) <= fewest_) return;
            stops_.erase(stops_.begin() + selected_);
            selected_ = -1;
            changed = true;
        } else {
            // To the next hundredth that way; the nudge keeps a hundredth that a double holds
            // a little below or above itself from counting as the next one.
            const double hundredths = stops_[i].position * 100.0;
            // From 0.255, Right gives 0.26 and Left gives 0.25. The value 0.29 times 100 falls
            // just under 29 in a double; without the nudge, Right would land on 0.29 again and the
            // stop would be stuck.
            const double to = key == B_RIGHT_ARROW ? (std::floor(hundredths + 1e-9) + 1.0) / 100.0
                                                   : (std::ceil(hundredths - 1e-9) - 1.0) / 100.0;
            const double low = i > 0 ? stops_[i - 1].position : 0.0;
            const double high = i + 1 < stops_.size() ? stops_[i + 1].position : 1.0;
            const double position = std::clamp(to, low, high);
            // At 1.0, Right aims for 1.01, is clamped back to 1.0, and so counts as no change and
            // sends nothing.
            changed = position != stops_[i].position;
            stops_[i].position = position;
        }
    }
    if (!changed) return;
    Invalidate();
    send(remove ? change::removed : change::moved, true);
}

void BGradientStrip::send(change what, bool final) {
    // Works on a copy, so the arrays do not pile up in the strip's own message from one send to
    // the next.
    BMessage sent(*message_);
    {
        // One lock covers the stops and the selected index, so the index fits the list sent with
        // it.
        const std::lock_guard lock(mutex_);
        for (const gradient_stop &s : stops_) {
            sent.AddDouble(position_field, s.position);
            sent.AddColor(colour_field, s.colour);
        }
        sent.AddInt32(selected_field, selected_);
    }
    sent.AddInt32(change_field, static_cast<std::int32_t>(what));
    sent.AddBool(final_field, final);
    BLooper *target = target_ != nullptr ? target_ : Window();
    if (target != nullptr) target->PostMessage(&sent);
}
