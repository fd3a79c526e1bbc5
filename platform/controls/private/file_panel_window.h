// The window of a file panel: the folder's path, its list, a name field when saving, and the
// buttons. What BFilePanel shows, and what the test driver reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/private/message_queue.h"
#include "platform/controls/file_panel.h"
#include "platform/interface/window.h"

class BTextControl;

namespace platform {

class file_list_view;

// What a BFilePanel shares with the window it opened, which outlives either.
struct file_panel_link {
    std::atomic<bool> open{true};
    std::weak_ptr<message_queue> queue;  // the window's own, which ends with the window
};

struct file_panel_settings {
    file_panel_mode mode = B_OPEN_PANEL;
    std::string folder;
    std::string save_text;
    std::string extension;                   // what a saved name gets when it does not end with it
    std::vector<file_panel_number> numbers;  // saving only
    std::function<bool(const std::string &)> filter;
    std::shared_ptr<message_queue> target;
};

// Where the next panel starts when none is set: the folder a file was last chosen in during
// this run, which each choice remembers; empty before the first.
void remember_folder(const std::string &folder);
std::string remembered_folder();

class file_panel_window : public BWindow {
  public:
    struct row {
        std::string name;
        bool folder = false;
        bool readable = true;  // a folder that can be listed
    };

    file_panel_window(file_panel_settings settings, std::shared_ptr<file_panel_link> link);
    ~file_panel_window() override;

    // Lists folder (an absolute path, kept as the person reached it) and shows it.
    void go_to(const std::string &folder);
    void go_to_parent();
    // Opens the selected row: a folder is entered, a file chosen (open) or named (save).
    void open_selected();
    // Saves under the name in the name field, asking first before replacing a file.
    void save();
    // Reports the choice, or a cancel when path is empty, and closes the panel.
    void finish(std::uint32_t what, const std::string &path);

    const std::string &folder() const { return folder_; }
    const std::vector<row> &rows() const { return rows_; }
    std::int32_t selected() const;
    const std::string &message() const { return message_; }
    // Where row index is in window coordinates, once the list has scrolled it into view.
    std::optional<BRect> row_frame(std::int32_t index);
    void tell(const std::string &message);  // the line that says what went wrong
    // The list's selection moved to index: a save panel takes a file's name as its own.
    void row_selected(std::int32_t index);
    file_panel_mode mode() const { return settings_.mode; }

    void DispatchMessage(BMessage *message) override;
    bool QuitRequested() override;

  private:
    file_panel_settings settings_;
    std::shared_ptr<file_panel_link> link_;
    std::string folder_;
    std::vector<row> rows_;
    std::string message_;
    void report(std::uint32_t what, const std::string &path);
    // A number's field would hold text: the line of its check, kept for the field; true when
    // the text is taken.
    bool number_checked(std::size_t index, const std::string &text);
    // The first line kept for a field whose text is not taken, or empty.
    std::string number_refused() const;

    bool reported_ = false;
    file_list_view *list_ = nullptr;
    BTextControl *name_ = nullptr;               // saving only
    std::vector<BTextControl *> number_fields_;  // as settings_.numbers
    std::vector<std::string> number_lines_;      // what each one's check last said
    BView *header_ = nullptr;                    // the path and the message line
};

}  // namespace platform
