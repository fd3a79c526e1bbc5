// The box that shows what Save writes and how far it has come, so that a long save is seen to
// be working: over the main window's image while it renders there, in the saving window while
// it renders in the background.
#pragma once

#include <string>

#include "platform/interface/view.h"

class save_progress : public BView {
  public:
    // Centred in area (window coordinates), naming the file saved (its name, without the folder).
    save_progress(BRect area, const std::string &path);

    // Shows that done of rows are written, redrawn once a percent. The first call returns once
    // the display shows the box, before the render keeps the window's thread busy.
    void show_rows(int done, int rows);
    // The same for a window whose thread is free: drawn with the window's next update. True when
    // the box changed.
    bool set_rows(int done, int rows);

    void Draw(BRect update) override;

  private:
    std::string name_;
    int done_ = 0;
    int rows_ = 1;
    int shown_percent_ = -1;
};
