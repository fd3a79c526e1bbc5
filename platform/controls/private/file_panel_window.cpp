// The window of a file panel: the folder's path, a scrolling list of its folders and files, a
// name field when saving, and the buttons.
#include "platform/controls/private/file_panel_window.h"
#include "platform/app/private/access.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/app/private/looper_state.h"
#include "platform/controls/alert.h"
#include "platform/controls/button.h"
#include "platform/controls/look.h"
#include "platform/controls/text_control.h"
#include "platform/interface/screen.h"
#include "platform/interface/view.h"
#include "platform/unicode/utf8.h"

namespace platform {
namespace {

// What the panel's buttons post to it.
constexpr std::uint32_t open_command = 0x5f46504f;    // '_FPO'
constexpr std::uint32_t save_command = 0x5f465053;    // '_FPS'
constexpr std::uint32_t cancel_command = 0x5f465043;  // '_FPC'
constexpr std::uint32_t parent_command = 0x5f465055;  // '_FPU'

constexpr float panel_width = 440.0f;
constexpr float panel_height = 320.0f;
// A number's text: room for six digits, and the most bytes an edit leaves in it.
constexpr const char *number_room = "000000";
constexpr std::int32_t number_bytes = 16;
constexpr float margin = 10.0f;
constexpr float scroll_track = 9.0f;  // the list's scroll indicator, at its right
// Letters typed within this time of each other make one name to look for.
constexpr auto typing_pause = std::chrono::milliseconds(1000);

// The root already ends in a slash, so a file in it becomes "/a" and not "//a".
std::string join(const std::string &folder, const std::string &name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Changes ASCII letters only. Bytes of multi-byte UTF-8 characters lie outside A to Z, so they
// pass through whole and the length stays the same.
std::string lower(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The most of a name a message quotes: a name of the longest kind the system takes.
constexpr std::size_t quoted_name_bytes = NAME_MAX;

// A name or path in quotes for a message, cut at a character boundary when it is longer than
// names get, so that a pasted text of any length gives a message of sensible length.
std::string in_quotes(const std::string &name) {
    const std::string line = utf8::one_line(name);
    if (line.size() <= quoted_name_bytes) return "\"" + line + "\"";
    const auto cut = static_cast<std::size_t>(
        utf8::boundary_at(line, static_cast<std::int32_t>(quoted_name_bytes)));
    // The count is that of the name as it was given, before one_line and the cut, so a 300-byte
    // name ends in "(300 bytes)".
    return "\"" + line.substr(0, cut) + "\u2026\" (" + std::to_string(name.size()) + " bytes)";
}

bool ends_with_ignoring_case(const std::string &text, const std::string &end) {
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && lower(text.substr(text.size() - end.size())) == lower(end);
}

// Whether the permissions of the file at path keep this user from writing it: what a person
// means by read-only, whatever the system would let an administrator do.
bool read_only(const std::string &path) {
    struct stat st;
    // A file that cannot be examined counts as not read-only, which leaves save with its plain
    // question.
    if (::stat(path.c_str(), &st) != 0) return false;
    // One class of permission bits decides, the first that applies: an owner is judged by the
    // owner bits even if others may write. Mode 0444 is read-only for its owner; mode 0644 is not,
    // but it is for a user who is neither the owner nor in the file's group.
    if (st.st_uid == ::geteuid()) return (st.st_mode & S_IWUSR) == 0;
    if (st.st_gid == ::getegid()) return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

// Text cut with an ellipsis to fit width in the view's font.
std::string fitted(const BView &view, const std::string &text, float width) {
    if (view.StringWidth(text.c_str()) <= width) return text;
    // No glyph is narrower than a quarter of a pixel: the rest cannot fit.
    std::string cut = text.substr(0, static_cast<std::size_t>(utf8::boundary_at(
                                         text, static_cast<std::int32_t>(4.0f * width))));
    // Takes off one character at a time and measures with the ellipsis included. Since the text
    // was cut to about four bytes a pixel first, 400 for a width of 100, a very long text does not
    // cost a measurement for each of its characters. If nothing fits, the ellipsis alone is left.
    while (!cut.empty() && view.StringWidth((cut + "\u2026").c_str()) > width)
        cut.resize(
            static_cast<std::size_t>(utf8::previous(cut, static_cast<std::int32_t>(cut.size()))));
    return cut + "\u2026";
}

// Folders first, then by name without regard to case, then by the bytes.
bool listed_before(const file_panel_window::row &a, const file_panel_window::row &b) {
    // The final comparison by bytes settles names that differ only in case, so "A.txt" comes
    // before "a.txt" and the order does not depend on how the folder was read. A folder "z" still
    // stands before a file "a".
    if (a.folder != b.folder) return a.folder;
    const std::string la = lower(a.name), lb = lower(b.name);
    return la != lb ? la < lb : a.name < b.name;
}

// The panel's background: the folder's path above the list and the message line below it.
class panel_view : public BView {
  public:
    panel_view(BRect frame, file_panel_window &panel, BRect path_box, BRect message_box)
        : BView(frame, "panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
          panel_(panel),
          path_box_(path_box),
          message_box_(message_box) {
        look::prepare(*this);
    }

    // Reads the folder and the message from the panel on each drawing and keeps no copy, so go_to
    // and tell need only invalidate this view.
    void Draw(BRect) override {
        look::prepare(*this);
        // A path too long for the line keeps its end, the folder the person is in.
        std::string path = panel_.folder();
        const float room = path_box_.Width();
        while (path.size() > 1 && StringWidth(("…" + path).c_str()) > room &&
               StringWidth(path.c_str()) > room)
            path.erase(0, 1);
        if (path != panel_.folder()) path = "…" + path;
        look::draw_text(*this, path.c_str(), path_box_.left, look::baseline_in(*this, path_box_),
                        look::text);
        if (!panel_.message().empty())
            look::draw_text(*this, panel_.message().c_str(), message_box_.left,
                            look::baseline_in(*this, message_box_), look::invalid);
    }

  private:
    file_panel_window &panel_;
    BRect path_box_;
    BRect message_box_;
};

// Guards last_folder, which is one for the whole process and may be used by panels on different
// threads.
std::mutex last_mutex;
std::string last_folder;

}  // namespace

void remember_folder(const std::string &folder) {
    const std::lock_guard lock(last_mutex);
    last_folder = folder;
}

std::string remembered_folder() {
    const std::lock_guard lock(last_mutex);
    // Returns a copy made under the lock, so the caller holds no reference to the shared string.
    // It is empty until a first folder has been remembered.
    return last_folder;
}

// The folder's entries, one a row; a scroll indicator at the right when they do not all fit.
class file_list_view : public BView {
  public:
    file_list_view(BRect frame, file_panel_window &panel)
        : BView(frame, "files", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE), panel_(panel) {
        look::prepare(*this);
    }

    std::int32_t selected() const { return selected_; }

    // go_to calls this once the rows are replaced: the selected index and the first row shown
    // refer to the old folder, and letters typed there should not begin a name in the new one.
    void reset() {
        selected_ = -1;
        top_ = 0;
        typed_.clear();
        Invalidate();
    }

    // Takes an index out of range and brings it to the nearest row, which lets the keys pass
    // selected_ - 1 or a whole page beyond the end. The panel is told as well, so that a file's
    // name reaches the name field.
    void select(std::int32_t index) {
        const auto count = static_cast<std::int32_t>(panel_.rows().size());
        // Nothing can be selected in an empty list, and clamp requires its upper bound not to lie
        // below its lower one.
        if (count == 0) return;
        selected_ = std::clamp(index, 0, count - 1);
        scroll_to(selected_);
        panel_.row_selected(selected_);
        Invalidate();
    }

    std::optional<BRect> row_frame(std::int32_t index) {
        if (index < 0 || index >= static_cast<std::int32_t>(panel_.rows().size()))
            return std::nullopt;
        // Scrolling comes before the rectangle is worked out, because row_rect measures from the
        // first row shown.
        scroll_to(index);
        Invalidate();
        return row_rect(index);
    }

    void Draw(BRect) override {
        look::prepare(*this);
        const BRect b = Bounds();
        look::draw_box(*this, b, look::field, IsFocus() ? look::accent : look::border);
        const auto &rows = panel_.rows();
        // Stops at the last row or the last whole row that fits, whichever comes first, so rows is
        // not read past its end.
        const std::int32_t end =
            std::min<std::int32_t>(static_cast<std::int32_t>(rows.size()), top_ + visible_rows());
        for (std::int32_t i = top_; i < end; ++i) {
            const file_panel_window::row &r = rows[static_cast<std::size_t>(i)];
            const BRect box = row_rect(i);
            const bool chosen = i == selected_;
            if (chosen) {
                SetHighColor(IsFocus() ? look::accent : look::trough);
                FillRect(box);
            }
            const rgb_color ink = chosen && IsFocus()       ? look::accent_text
                                  : r.folder && !r.readable ? look::dim_text
                                                            : look::text;
            // A folder has a small folder mark before its name.
            const float mark = std::floor(box.top + (box.Height() - 6.0f) / 2.0f);
            if (r.folder) {
                SetHighColor(chosen && IsFocus() ? look::accent_text : look::border);
                FillRect(BRect(box.left + 3.0f, mark, box.left + 6.0f, mark + 1.0f));
                FillRect(BRect(box.left + 3.0f, mark + 2.0f, box.left + 12.0f, mark + 7.0f));
            }
            std::string label = r.name;
            if (r.folder && !r.readable) label += "  (no access)";
            // A name too long for the row ends in an ellipsis inside the list's border.
            const float label_left = box.left + 17.0f;
            look::draw_text(*this, fitted(*this, label, box.right - 2.0f - label_left).c_str(),
                            label_left, look::baseline_in(*this, box), ink);
        }
        // The thumb is worked out only while rows overflow; thumb_rect divides by the number of
        // hidden rows, which would otherwise be zero or less.
        if (overflows()) {
            const BRect track = track_rect();
            look::draw_box(*this, track, look::trough, look::trough);
            look::draw_box(*this, thumb_rect(), look::accent, look::accent);
        }
    }

    void MouseDown(BPoint where) override {
        MakeFocus(true);
        if (overflows() && track_rect().Contains(where)) {
            const BRect thumb = thumb_rect();
            if (thumb.Contains(where)) {
                // Remembers how far below the thumb's top the press was, so that the thumb does
                // not jump to the pointer when the drag starts.
                grab_ = where.y - thumb.top;
                dragging_ = true;
            } else {
                // A press on the track beside the thumb moves one page towards the pointer.
                scroll_by(where.y < thumb.top ? -visible_rows() : visible_rows());
            }
            return;
        }
        // Rows begin one pixel down, inside the border. With rows 20 high and row 3 at the top, a
        // press at y 45 gives floor(44 / 20) = 2, which is row 5.
        const std::int32_t index =
            top_ + static_cast<std::int32_t>(std::floor((where.y - 1.0f) / row_height()));
        // A press on the top border would come out as the row above the first one shown, and one
        // below the last row has no entry; both leave the selection alone.
        if (where.y < 1.0f || index >= static_cast<std::int32_t>(panel_.rows().size())) return;
        // Has to be read before select changes selected_. A double click opens a row only if it
        // was already selected, so two quick presses on different rows just select. After a folder
        // opens nothing is selected, and a third quick press cannot open a row of the new folder.
        const bool again = index == selected_;
        select(index);
        const BMessage *press = Window()->CurrentMessage();
        if (again && press != nullptr && press->clicks >= 2) panel_.open_selected();
    }

    void MouseMoved(BPoint where, std::uint32_t buttons) override {
        if (!dragging_ || buttons == 0) return;
        const BRect track = track_rect();
        const float travel = track.Height() - thumb_rect().Height();
        const auto hidden =
            static_cast<float>(panel_.rows().size()) - static_cast<float>(visible_rows());
        if (travel <= 0.0f) return;
        // The share of the thumb's travel becomes the same share of the hidden rows: 25 pixels
        // down a travel of 100, with 40 rows hidden, puts row 10 at the top. The clamp holds the
        // ends when the pointer leaves the track.
        const float at = std::clamp((where.y - grab_ - track.top) / travel, 0.0f, 1.0f);
        set_top(static_cast<std::int32_t>(std::lround(at * hidden)));
    }

    void MouseUp(BPoint) override { dragging_ = false; }

    void MessageReceived(BMessage *message) override {
        if (message->what != B_MOUSE_WHEEL_CHANGED) return BView::MessageReceived(message);
        // Three rows a notch, as lists usually scroll.
        scroll_by(static_cast<std::int32_t>(std::lround(message->wheel_delta_y * 3.0f)));
    }

    void KeyDown(std::int32_t key, std::uint32_t modifiers) override {
        const auto count = static_cast<std::int32_t>(panel_.rows().size());
        switch (key) {
            case B_UP_ARROW:
                // With nothing selected, up starts at the first row, as down does through -1 + 1.
                select(selected_ < 0 ? 0 : selected_ - 1);
                return;
            case B_DOWN_ARROW:
                select(selected_ + 1);
                return;
            case B_PAGE_UP:
                // No selection counts as row 0 here, and select brings the negative result back to
                // the first row.
                select(std::max(0, selected_) - visible_rows());
                return;
            case B_PAGE_DOWN:
                select(selected_ + visible_rows());
                return;
            case B_HOME:
                select(0);
                return;
            case B_END:
                // For an empty list this passes -1, which select ignores.
                select(count - 1);
                return;
            case B_BACKSPACE:
                panel_.go_to_parent();
                return;
            case B_ENTER:
                // With no row to open, Enter is passed on to BView like a key the list does not
                // use.
                if (selected_ < 0) break;
                panel_.open_selected();
                return;
            default:
                // Takes printable ASCII apart from the space. Space and keys held with Ctrl or Alt
                // go on to BView, while Shift is let through because the letters are lowered
                // anyway.
                if (key > B_SPACE && key < 0x7f && !(modifiers & (B_CONTROL_KEY | B_COMMAND_KEY))) {
                    jump_to_typed(static_cast<char>(key));
                    return;
                }
                break;
        }
        BView::KeyDown(key, modifiers);
    }

  private:
    float row_height() const { return look::line_height(*this) + 4.0f; }
    // Counts whole rows only: a view of height 201 with rows 20 high shows 10. The minimum of one
    // keeps the page keys moving in a list that is very low.
    std::int32_t visible_rows() const {
        return std::max<std::int32_t>(
            1, static_cast<std::int32_t>((Bounds().Height() - 1.0f) / row_height()));
    }
    bool overflows() const {
        return static_cast<std::int32_t>(panel_.rows().size()) > visible_rows();
    }

    // Measured from top_, so a row scrolled off above gets a negative top. When the rows overflow
    // they end short of the scroll track and are not drawn beneath it.
    BRect row_rect(std::int32_t index) const {
        const float top = 1.0f + static_cast<float>(index - top_) * row_height();
        const float right = Bounds().right - 1.0f - (overflows() ? scroll_track : 0.0f);
        return {1.0f, top, right, top + row_height() - 1.0f};
    }
    BRect track_rect() const {
        const BRect b = Bounds();
        return {b.right - scroll_track, 1.0f, b.right - 1.0f, b.bottom - 1.0f};
    }
    // Call this only while overflows() holds, since it divides by rows - shown. With a track of
    // 200 pixels, 10 of 50 rows shown and no larger minimum, the thumb is 40 high and travels 160;
    // row 20 at the top puts it 160 * 20 / 40 = 80 pixels down.
    BRect thumb_rect() const {
        const BRect track = track_rect();
        const auto rows = static_cast<float>(panel_.rows().size());
        const auto shown = static_cast<float>(visible_rows());
        const float height =
            std::max(look::min_knob, std::floor((track.Height() + 1.0f) * shown / rows));
        const float travel = track.Height() + 1.0f - height;
        const float top =
            track.top + std::floor(travel * static_cast<float>(top_) / (rows - shown));
        return {track.left, top, track.right, top + height - 1.0f};
    }

    // Scrolling goes through here, which keeps top_ between 0 and the number of hidden rows. With
    // 20 rows and 8 visible the limit is 12, so the last page stays full.
    void set_top(std::int32_t top) {
        const auto hidden = std::max<std::int32_t>(
            0, static_cast<std::int32_t>(panel_.rows().size()) - visible_rows());
        const std::int32_t clamped = std::clamp(top, 0, hidden);
        if (clamped == top_) return;
        top_ = clamped;
        Invalidate();
    }
    void scroll_by(std::int32_t rows) { set_top(top_ + rows); }
    // Moves no further than it must. With 8 rows visible from row 0, asking for row 15 makes row 8
    // the first; a row already in view moves nothing.
    void scroll_to(std::int32_t index) {
        if (index < top_) set_top(index);
        if (index >= top_ + visible_rows()) set_top(index - visible_rows() + 1);
    }

    // Letters gather in typed_ until a pause longer than typing_pause, and the first row whose
    // name starts with them is selected, so a folder wins over a file. Where no name matches, the
    // selection stays and the letters are kept, so the next one still extends them.
    void jump_to_typed(char c) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_typed_ > typing_pause) typed_.clear();
        last_typed_ = now;
        typed_ += lower(std::string(1, c));
        const auto &rows = panel_.rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test that does not scan the whole name.
            if (lower(rows[i].name).rfind(typed_, 0) == 0) {
                select(static_cast<std::int32_t>(i));
                return;
            }
        }
    }

    file_panel_window &panel_;
    std::int32_t selected_ = -1;
    std::int32_t top_ = 0;  // the first row shown
    bool dragging_ = false;
    // Distance from the thumb's top to the pointer when the drag began; it has meaning only while
    // dragging_ is set.
    float grab_ = 0.0f;
    std::string typed_;
    std::chrono::steady_clock::time_point last_typed_{};
};

// The base class is constructed before settings is moved from, so the title can still read its
// mode. The body must use settings_ and link_, as the parameters are empty or unspecified by then.
file_panel_window::file_panel_window(file_panel_settings settings,
                                     std::shared_ptr<file_panel_link> link)
    : BWindow(BRect(0, 0, panel_width - 1.0f, panel_height - 1.0f),
              settings.mode == B_SAVE_PANEL ? "Save" : "Open", B_MODAL_WINDOW, B_NOT_RESIZABLE),
      settings_(std::move(settings)),
      link_(std::move(link)) {
    link_->queue = access::looper(*this).queue;
    const bool saving = settings_.mode == B_SAVE_PANEL;
    // Numbers belong to saving. Dropping them here keeps settings_.numbers, number_lines_ and
    // number_fields_ the same length, so one index serves all three.
    if (!saving) settings_.numbers.clear();
    // Must come before the fields are made: giving a field its check runs number_checked, which
    // writes to its line in this list.
    number_lines_.resize(settings_.numbers.size());

    // From the bottom up: the buttons, the name field when saving, the message line, the list.
    auto *cancel = new BButton(BRect(0, 0, 0, 0), "cancel", "Cancel", new BMessage(cancel_command));
    auto *accept =
        new BButton(BRect(0, 0, 0, 0), saving ? "save" : "open", saving ? "Save" : "Open",
                    new BMessage(saving ? save_command : open_command));
    auto *parent =
        new BButton(BRect(0, 0, 0, 0), "parent", "Parent folder", new BMessage(parent_command));
    const float field_height = look::line_height(*cancel) + 8.0f;
    // The numbers' row makes the panel taller, the list keeping its height.
    if (!settings_.numbers.empty())
        ResizeTo(Bounds().Width(), Bounds().Height() + field_height + 6.0f);
    // Taken after the resize above, because everything below is placed from these bounds.
    const BRect b = Bounds();
    const float button_height = look::line_height(*cancel) + 10.0f;
    const float button_top = b.bottom - margin - button_height + 1.0f;
    float right = b.right - margin;
    // Works from the right edge to the left, so the accept button is outermost. With the edge at
    // 429 and a button 80 wide, it covers 350 to 429, both edges included.
    for (BButton *button : {accept, cancel}) {
        const float w = button->PreferredWidth();
        button->MoveTo(BPoint(right - w + 1.0f, button_top));
        button->ResizeTo(w - 1.0f, button_height - 1.0f);
        right -= w + look::button_gap;
    }
    parent->MoveTo(BPoint(margin, button_top));
    parent->ResizeTo(parent->PreferredWidth() - 1.0f, button_height - 1.0f);
    accept->MakeDefault(true);

    float bottom = button_top - 8.0f;
    if (saving) {
        // name_ stays null in an open panel, and the other methods test it to tell whether there
        // is a field to fill.
        name_ =
            new BTextControl(BRect(margin, bottom - field_height + 1.0f, b.right - margin, bottom),
                             "name", "Name:", settings_.save_text.c_str(), nullptr);
        bottom -= field_height + 6.0f;
    }
    float left = margin;
    for (std::size_t i = 0; i < settings_.numbers.size(); ++i) {
        const file_panel_number &number = settings_.numbers[i];
        auto *field = new BTextControl(BRect(left, bottom - field_height + 1.0f, left, bottom),
                                       number.name.c_str(), number.label.c_str(),
                                       std::to_string(number.value).c_str(), nullptr);
        // The field was made with no width, since the position of its divider and the width of the
        // digits can be asked only of a field that exists.
        field->ResizeTo(field->Divider() + std::ceil(field->StringWidth(number_room)) +
                            2.0f * look::field_padding,
                        field_height - 1.0f);
        field->SetMaxBytes(number_bytes);
        // The index is captured by value, as each check outlives this loop and must keep writing
        // to the line of its own number.
        field->SetModificationCheck([this, i](const std::string &text) {
            return number_checked(i, text) ? edit_verdict::accept : edit_verdict::invalid;
        });
        left = field->Frame().right + 1.0f + 2.0f * look::button_gap;
        number_fields_.push_back(field);
    }
    if (!number_fields_.empty()) bottom -= field_height + 6.0f;
    const BRect message_box(margin, bottom - 15.0f, b.right - margin, bottom);
    const BRect list_box(margin, 26.0f, b.right - margin, message_box.top - 3.0f);
    auto *background =
        new panel_view(b, *this, BRect(margin, 6.0f, b.right - margin, 21.0f), message_box);
    list_ = new file_list_view(list_box, *this);
    header_ = background;
    background->AddChild(list_);
    for (BTextControl *field : number_fields_) background->AddChild(field);
    if (name_ != nullptr) background->AddChild(name_);
    for (BButton *button : {parent, cancel, accept}) background->AddChild(button);
    AddChild(background);
    (name_ != nullptr ? static_cast<BView *>(name_) : list_)->MakeFocus(true);
    if (name_ != nullptr) name_->Select(0, static_cast<std::int32_t>(settings_.save_text.size()));

    // Needs list_ and header_ to be set, because go_to resets the one and redraws the other.
    go_to(settings_.folder);
    // In the middle of the screen, where an alert would be.
    const BRect screen = BScreen().Frame();
    MoveTo(BPoint(std::floor(screen.left + (screen.Width() - b.Width()) / 2.0f),
                  std::floor(screen.top + (screen.Height() - b.Height()) / 2.0f)));
}

// A window that goes away without an answer still tells its target it was cancelled; after an
// earlier report this does nothing.
file_panel_window::~file_panel_window() { report(B_CANCEL, {}); }

// Shows a folder by replacing the path, the rows and the message together. The path is put in a
// plain form first: "/home/a/../b/" becomes "/home/b", and an empty or relative one becomes the
// root. The ".." is resolved in the text alone, without following links.
void file_panel_window::go_to(const std::string &folder) {
    std::string path = std::filesystem::path(folder).lexically_normal().string();
    // A slash left at the end would make parent_path return the same folder, and go_to_parent
    // would not move.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || path.front() != '/') path = "/";
    // Set even if reading fails below, so the panel shows where it is and the parent folder can
    // still be reached.
    folder_ = path;
    rows_.clear();
    message_.clear();
    std::error_code error;
    // This form reports failure through error and does not throw.
    std::filesystem::directory_iterator it(folder_, error);
    if (error) {
        message_ = "This folder cannot be read (" + error.message() + ").";
    } else {
        for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
            if (error) break;
            const std::string name = it->path().filename().string();
            if (name.empty() || name.front() == '.') continue;
            // Kept apart from error, so that an entry that vanishes or cannot be examined is left
            // out without ending the listing or showing the message for a failed read.
            std::error_code ignored;
            const std::string full = join(folder_, name);
            // Links are followed, so a link to a folder is listed as a folder. Whatever is neither
            // a folder nor a regular file, such as a socket or a broken link, is not listed.
            if (std::filesystem::is_directory(full, ignored)) {
                // Listing a folder needs read permission and entering it needs execute permission.
                // The leading colons choose the system call over platform::access.
                rows_.push_back({name, true, ::access(full.c_str(), R_OK | X_OK) == 0});
            } else if (std::filesystem::is_regular_file(full, ignored) &&
                       (!settings_.filter || settings_.filter(name))) {
                rows_.push_back({name, false, true});
            }
        }
        // The rows read before the failure are kept and shown along with the message.
        if (error) message_ = "This folder could not be read to its end (" + error.message() + ").";
    }
    std::sort(rows_.begin(), rows_.end(), listed_before);
    // Comes after the sort, as the list addresses rows by their position.
    list_->reset();
    header_->Invalidate();
}

void file_panel_window::go_to_parent() {
    if (folder_ == "/") return;
    go_to(std::filesystem::path(folder_).parent_path().string());
}

std::int32_t file_panel_window::selected() const { return list_->selected(); }

// The list answers in its own coordinates, so two corners are converted to the window's. As a side
// effect the row is scrolled into view.
std::optional<BRect> file_panel_window::row_frame(std::int32_t index) {
    const std::optional<BRect> r = list_->row_frame(index);
    if (!r) return std::nullopt;
    const BPoint lt = list_->ConvertToWindow(r->LeftTop());
    const BPoint rb = list_->ConvertToWindow(r->RightBottom());
    return BRect(lt.x, lt.y, rb.x, rb.y);
}

void file_panel_window::tell(const std::string &message) {
    message_ = message;
    // The numbers' fields are checked as they are made, before the header is.
    if (header_ != nullptr) header_->Invalidate();
}

void file_panel_window::row_selected(std::int32_t index) {
    const row &r = rows_[static_cast<std::size_t>(index)];
    // Selecting a folder leaves the name field alone, so a person can look for a place to save
    // without losing the name typed.
    if (name_ != nullptr && !r.folder) name_->SetText(r.name.c_str());
}

bool file_panel_window::number_checked(std::size_t index, const std::string &text) {
    // The line shown so far has to be taken before this field's result replaces it, or it could
    // not be recognized in message_ below. A message about something else, such as an unreadable
    // folder, is left standing.
    const std::string before = number_refused();
    number_lines_[index] = settings_.numbers[index].check(text);
    // A line the numbers showed gives way to the next one, or to none once all are taken.
    if (message_.empty() || message_ == before) tell(number_refused());
    return number_lines_[index].empty();
}

// Gives the first complaint in the order of the fields, or an empty string once none is left,
// which save takes as leave to go on.
std::string file_panel_window::number_refused() const {
    for (const std::string &line : number_lines_)
        if (!line.empty()) return line;
    return {};
}

void file_panel_window::open_selected() {
    const std::int32_t index = list_->selected();
    if (index < 0) return;
    // A copy, because go_to clears rows_ and a reference would be left dangling.
    const row r = rows_[static_cast<std::size_t>(index)];
    if (r.folder) {
        go_to(join(folder_, r.name));
    } else if (settings_.mode == B_OPEN_PANEL) {
        finish(B_REFS_RECEIVED, join(folder_, r.name));
    } else {
        // Saves under the text of the name field, which row_selected filled when the file was
        // selected and which may have been edited since.
        save();
    }
}

// Turns the typed text into a full path through a series of checks, each of which either shows a
// message or opens a folder and leaves the panel up. Reaching finish means that the folder exists,
// the name has its extension and a length the system takes, and any replacement was agreed to.
void file_panel_window::save() {
    if (const std::string refused = number_refused(); !refused.empty()) return tell(refused);
    const std::string typed = name_->Text();
    if (typed.empty()) return tell("Type a name for the file.");
    // A typed path is taken as file dialogs take it: after "~/" from the home folder, from the
    // root when it starts with "/", and otherwise from the folder shown.
    std::string path;
    if (typed == "~" || typed.starts_with("~/")) {
        const char *home = std::getenv("HOME");
        if (home == nullptr || *home != '/') return tell("There is no home folder for \"~\".");
        // Keeps the slash after the tilde: with a home of "/home/u", "~/a" gives "/home/u/a" and
        // "~" alone gives the home folder. A form such as "~name" is not expanded and counts as an
        // ordinary name.
        path = home + typed.substr(1);
    } else {
        path = typed.front() == '/' ? typed : join(folder_, typed);
    }
    // Resolves dots in the text, so "../x" typed in "/a/b" becomes "/a/x".
    path = std::filesystem::path(path).lexically_normal().string();
    std::error_code ignored;
    // Typing the path of an existing folder goes there, and the name field keeps its text.
    if (std::filesystem::is_directory(path, ignored)) return go_to(path);
    // A slash at the end asks for a folder, and the test above found none. Past this point the
    // path has a file name to take apart.
    if (path.back() == '/') return tell("There is no folder " + in_quotes(path) + ".");
    const std::filesystem::path chosen(path);
    const std::string folder = chosen.parent_path().string();
    std::string name = chosen.filename().string();
    // Saving does not create missing folders, so a mistyped one is reported here.
    if (!std::filesystem::is_directory(folder, ignored))
        return tell("There is no folder " + in_quotes(folder) + ".");
    // A name without the panel's extension gets it, so that the open panel lists the file.
    if (!settings_.extension.empty() && !ends_with_ignoring_case(name, settings_.extension))
        name += settings_.extension;
    // Tested after the extension is added, because its bytes count towards the limit too.
    if (name.size() > NAME_MAX)
        return tell("A name can be at most " + std::to_string(NAME_MAX) + " bytes long.");
    path = join(folder, name);
    // Asked a second time because the extension may have changed the name: "a" may be free while
    // "a.txt" is a folder.
    if (std::filesystem::is_directory(path, ignored)) return go_to(path);
    // Looks at the entry itself without following a link, so a link whose target is missing still
    // counts as existing and brings up the question.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
        // Replacing puts a new file in its place, which the file's own permissions do not stop:
        // the person is told that it is read-only before saying so.
        const std::string question =
            in_quotes(name) + (read_only(path) ? " already exists and is read-only. Replace it?"
                                               : " already exists. Replace it?");
        auto *ask = new BAlert("Replace", question.c_str(), "Cancel", "Replace", nullptr,
                               B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
        ask->SetShortcut(0, B_ESCAPE);
        // Buttons count from 0, so 1 is Replace. With any other answer the panel stays open and
        // nothing is reported.
        if (ask->Go() != 1) return;
    }
    finish(B_SAVE_REQUESTED, path);
}

// Gives the panel's one answer; the first call counts and later ones return at once. That lets
// finish, QuitRequested and the destructor each call it without sending a second message.
void file_panel_window::report(std::uint32_t what, const std::string &path) {
    if (reported_) return;
    reported_ = true;
    // The panel is done from here on: its BFilePanel may show a new one at once.
    link_->open = false;
    // Cancelling leaves the remembered folder as it was. Otherwise it is the folder of the chosen
    // path, which can differ from the one shown when a path was typed.
    if (what != B_CANCEL) remember_folder(std::filesystem::path(path).parent_path().string());
    if (!settings_.target) return;
    BMessage message(what);
    message.path = path;
    if (what == B_SAVE_REQUESTED) {
        // Each check has taken its text as a number in decimal digits.
        for (std::size_t i = 0; i < number_fields_.size(); ++i) {
            const std::string text = number_fields_[i]->Text();
            std::int32_t value = 0;
            // The fields and settings_.numbers share their order, so index i pairs each text with
            // its name. from_chars reads decimal digits whatever the locale and leaves the 0 in
            // place if it finds no number.
            std::from_chars(text.data(), text.data() + text.size(), value);
            message.AddInt32(settings_.numbers[i].name, value);
        }
    }
    settings_.target->post_message(message);
}

void file_panel_window::finish(std::uint32_t what, const std::string &path) {
    // The answer goes out before quitting, so the cancel that QuitRequested or the destructor
    // would report finds reported_ already set.
    report(what, path);
    Quit();
}

// Handles the buttons' commands and Escape before the base class sees them, so Escape cancels
// whichever view has the focus. Everything else goes on to BWindow.
void file_panel_window::DispatchMessage(BMessage *message) {
    switch (message->what) {
        case open_command:
            if (list_->selected() >= 0) open_selected();
            return;
        case save_command:
            save();
            return;
        case cancel_command:
            finish(B_CANCEL, {});
            return;
        case parent_command:
            go_to_parent();
            return;
        case B_KEY_DOWN:
            if (message->key == B_ESCAPE) return finish(B_CANCEL, {});
            break;
        default:
            break;
    }
    BWindow::DispatchMessage(message);
}

// Closing the window by other means than its buttons counts as cancelling, and the true lets it
// close.
bool file_panel_window::QuitRequested() {
    report(B_CANCEL, {});
    return true;
}

}  // namespace platform
