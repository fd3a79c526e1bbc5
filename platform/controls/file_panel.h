// BFilePanel: a modal window of our own in which a person picks a file to open or names one to
// save; the choice reaches the target as a message, and nothing waits for it meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BLooper;

enum file_panel_mode { B_OPEN_PANEL = 0, B_SAVE_PANEL = 1 };

namespace platform {
struct file_panel_link;
}

// A whole number that a save panel asks for beside the name, such as the width of an image.
struct file_panel_number {
    std::string name;   // the view's name, and the message's name for the value
    std::string label;  // "Width:"
    std::int32_t value = 0;
    // Why a text is not taken, in one line; empty when it is, and then it is a number in
    // decimal digits that fits an int32. The panel shows the line as the text is typed, and
    // saves nothing while a field's text is not taken.
    std::function<std::string(const std::string &text)> check;
};

// The target hears B_REFS_RECEIVED (open) or B_SAVE_REQUESTED (save) with the chosen file's path
// in the message's path (and a save panel's numbers as Int32 values by their names), or B_CANCEL
// when the person closes the panel without a choice. A save
// panel takes a name, or a path from the folder shown, from the home folder ("~/...") or from
// the root ("/..."). Each
// Show() opens a panel window in the panel's folder: the one set, else the last folder a file
// was chosen in during this run, else the desktop's pictures folder, else the home folder.
class BFilePanel {
  public:
    // A null target means the application.
    explicit BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BLooper *target = nullptr,
                        const char *directory = nullptr);
    BFilePanel(const BFilePanel &) = delete;
    BFilePanel &operator=(const BFilePanel &) = delete;
    ~BFilePanel();  // closes its window, if one is open, as Hide() does

    void Show();
    // Closes the open window, which then reports B_CANCEL.
    void Hide();
    bool IsShowing() const;

    file_panel_mode PanelMode() const;
    void SetTarget(BLooper *target);
    void SetPanelDirectory(const char *directory);
    // The name a save panel suggests.
    void SetSaveText(const char *name);
    // What a save panel adds to a name that does not end with it (in any case), such as ".png";
    // none adds nothing.
    void SetSaveExtension(const char *extension);
    // The numbers a save panel asks for, in a row above the name, as the next Show() opens them.
    void SetSaveNumbers(std::vector<file_panel_number> numbers);
    // Which files the list shows (folders are always shown); none shows every file.
    void SetFilter(std::function<bool(const std::string &name)> filter);

    // The folder a panel starts in when none is set, as above.
    static std::string StartFolder();

  private:
    file_panel_mode mode_;
    BLooper *target_;
    std::string directory_;
    std::string save_text_;
    std::string save_extension_;
    std::vector<file_panel_number> save_numbers_;
    std::function<bool(const std::string &)> filter_;
    std::shared_ptr<platform::file_panel_link> link_;  // the window shown last
};
