// The Manage window of the Bookmarks menu: each bookmark's name in a field that renames it on
// Enter, with a button that deletes it, ten to a page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/interface/window.h"

class BLooper;
class BStringView;
class BView;

// What the window sends its target: a rename, the new name as typed in the message's text, and a
// deletion, each naming its bookmark by its place (bookmark_field) in the list the window shows
// (list_field, the count show_bookmarks was given); a message of a list since replaced is to be
// ignored.
inline constexpr std::uint32_t MSG_RENAME_BOOKMARK = 0x4b626d72;  // 'Kbmr'
inline constexpr std::uint32_t MSG_DELETE_BOOKMARK = 0x4b626d64;  // 'Kbmd'
inline constexpr const char *bookmark_field = "bookmark";
inline constexpr const char *list_field = "list";

class bookmarks_window : public BWindow {
  public:
    static constexpr const char *title = "Manage Bookmarks";
    static constexpr std::size_t rows_per_page = 10;

    // Made hidden; Show() brings it up. Closing it, or Escape, hides it again.
    bookmarks_window();

    // Where renames and deletions go; null for nowhere. From any thread.
    void set_target(BLooper *target);
    // Shows these names, the list numbered `list`, on the page that holds the one shown before,
    // with no refusal. From any thread.
    void show_bookmarks(const std::vector<std::string> &names, std::int32_t list);
    // Shows why a rename was not made. From any thread.
    void refuse(const std::string &why);

    bool QuitRequested() override;
    void MessageReceived(BMessage *message) override;

  private:
    // The rows of the page shown, and the page buttons where there are pages, made again.
    void lay_out();

    BLooper *target_ = nullptr;
    std::vector<std::string> names_;
    std::int32_t list_ = 0;
    std::size_t page_ = 0;
    std::vector<BView *> rows_;
    BStringView *refusal_ = nullptr;
};
