// The box the main window shows over its image while Save renders: what is saved, and how far
// it has come, so that a long save is seen to be working.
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

    void Draw(BRect update) override;

  private:
    std::string name_;
    int done_ = 0;
    int rows_ = 1;
    int shown_percent_ = -1;
};
