// The Manage window of the Bookmarks menu: each bookmark's name in a field that renames it on
// Enter, with a button that deletes it, ten to a page.
#include "app/bookmarks_window.h"

#include <algorithm>

#include "platform/app/message.h"
#include "platform/controls/button.h"
#include "platform/controls/string_view.h"
#include "platform/controls/text_control.h"
#include "platform/interface/interface_defs.h"

namespace {

// Shows the list of names a page at a time and turns edits into messages, without changing the
// list itself. show_bookmarks stores the names and the list's number, and lay_out builds rows
// whose messages carry both the bookmark's place and that number. MessageReceived passes renames
// and deletions on to the target and handles page turns and closing itself. The names change only
// when show_bookmarks is called again.
constexpr std::uint32_t msg_previous = 0x4b627072;  // 'Kbpr'
constexpr std::uint32_t msg_next = 0x4b626e78;      // 'Kbnx'
constexpr std::uint32_t msg_close = 0x4b62636c;     // 'Kbcl'

constexpr float width = 380;
constexpr float row_height = 26;
constexpr float rows_top = 10;
// Leaves room for a full page, however few rows are shown: 10 + 10 * 26 + 4 = 274, and so a height
// of 324.
constexpr float foot_top = rows_top + bookmarks_window::rows_per_page * row_height + 4;
constexpr float height = foot_top + 50;

}  // namespace

bookmarks_window::bookmarks_window()
    : BWindow(BRect(220, 160, 220 + width, 160 + height), title, B_TITLED_WINDOW, B_NOT_RESIZABLE,
              B_CURRENT_WORKSPACE) {
    SetSizeLimits(width, width, height, height);
    AddChild(new BView(Bounds(), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
    refusal_ = new BStringView(BRect(10, foot_top, width - 10, foot_top + 14), "refusal", "");
    AddChild(refusal_);
    // There are no names yet, so this puts up the line that says so.
    lay_out();
    AddShortcut(B_ESCAPE, 0, new BMessage(msg_close));
}

void bookmarks_window::set_target(BLooper *target) {
    Lock();
    target_ = target;
    Unlock();
}

void bookmarks_window::show_bookmarks(const std::vector<std::string> &names, std::int32_t list) {
    Lock();
    // Names and number must both be set before lay_out(), which copies them into the new rows and
    // their messages.
    names_ = names;
    list_ = list;
    refusal_->SetText("");
    lay_out();
    Unlock();
}

void bookmarks_window::refuse(const std::string &why) {
    Lock();
    refusal_->SetText(why.c_str());
    Unlock();
}

void bookmarks_window::lay_out() {
    for (BView *row : rows_) {
        // A removed child belongs to the caller again, so it is deleted here; clearing rows_
        // afterwards leaves no pointer to a deleted view.
        RemoveChild(row);
        delete row;
    }
    rows_.clear();
    // Rounds up: 10 names make one page and 11 make two. No names still count as one page, so
    // pages - 1 below cannot wrap.
    const std::size_t pages =
        std::max<std::size_t>(1, (names_.size() + rows_per_page - 1) / rows_per_page);
    // Keeps the page within the list after it shrinks: when the eleventh name goes, page 1 becomes
    // page 0. The Next button relies on this too.
    page_ = std::min(page_, pages - 1);
    if (names_.empty()) {
        rows_.push_back(
            new BStringView(BRect(10, rows_top, width - 10, rows_top + 14), "none",
                            "No bookmarks yet: Add Bookmark\u2026 keeps the view shown."));
        AddChild(rows_.back());
    }
    const std::size_t first = page_ * rows_per_page;
    for (std::size_t i = first; i < std::min(names_.size(), first + rows_per_page); ++i) {
        // The row's place on the page sets its height in the window: on page 1, bookmark 12 is the
        // third row, at 10 + 2 * 26 = 62.
        const float top = rows_top + static_cast<float>(i - first) * row_height;
        auto *rename = new BMessage(MSG_RENAME_BOOKMARK);
        // The place in the whole list, not on the page, so the target needs to know nothing of
        // pages.
        rename->AddInt32(bookmark_field, static_cast<std::int32_t>(i));
        rename->AddInt32(list_field, list_);
        auto *field =
            new BTextControl(BRect(10, top, width - 100, top + 20),
                             ("name " + std::to_string(i)).c_str(), "", names_[i].c_str(), rename);
        field->SetDivider(0);
        auto *remove = new BMessage(MSG_DELETE_BOOKMARK);
        remove->AddInt32(bookmark_field, static_cast<std::int32_t>(i));
        remove->AddInt32(list_field, list_);
        auto *button = new BButton(BRect(width - 90, top, width - 10, top + 20),
                                   ("delete " + std::to_string(i)).c_str(), "Delete", remove);
        for (BView *row : {static_cast<BView *>(field), static_cast<BView *>(button)}) {
            // Whatever is added must also be noted in rows_, or the next lay_out() would leave it
            // in the window.
            rows_.push_back(row);
            AddChild(row);
        }
    }
    // The page buttons are there only where there are pages to turn.
    if (pages > 1) {
        rows_.push_back(new BButton(BRect(10, foot_top + 20, 90, foot_top + 42), "previous",
                                    "Previous", new BMessage(msg_previous)));
        AddChild(rows_.back());
        rows_.push_back(new BButton(BRect(100, foot_top + 20, 180, foot_top + 42), "next", "Next",
                                    new BMessage(msg_next)));
        AddChild(rows_.back());
    }
}

bool bookmarks_window::QuitRequested() {
    // Hidden and not destroyed, so the window keeps its names and page for the next Show().
    Hide();
    return false;
}

void bookmarks_window::MessageReceived(BMessage *message) {
    switch (message->what) {
        case MSG_RENAME_BOOKMARK:
        case MSG_DELETE_BOOKMARK:
            if (target_ != nullptr) target_->PostMessage(message);
            break;
        case msg_close:
            Hide();
            break;
        case msg_previous:
            // page_ is unsigned: going below 0 would wrap to a huge number, which lay_out() would
            // turn into the last page.
            if (page_ > 0) --page_;
            lay_out();
            break;
        case msg_next:
            // Needs no upper check, since lay_out() brings a page past the end back to the last
            // one.
            ++page_;
            lay_out();
            break;
        default:
            BWindow::MessageReceived(message);
            break;
    }
}
