// The small window a save in the background shows: what is saved, a bar of how far it has come,
// and a Cancel button; the program's other windows go on answering meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/interface/window.h"

class save_progress;
struct save_rows;

class save_window : public BWindow {
  public:
    // Centred on `over` (screen coordinates), it names the file at path. Cancel, and the close
    // button, post `cancel` with the save's serial number under "save" to target, which ends
    // the save and then closes this window with close().
    save_window(BRect over, const std::string &path, std::shared_ptr<const save_rows> rows,
                BLooper &target, std::uint32_t cancel, std::int32_t serial);

    // Closes the window, from the thread of its target.
    void close();

    bool QuitRequested() override;

  private:
    class rows_view;

    std::shared_ptr<const save_rows> rows_;
    BLooper &target_;
    const std::uint32_t cancel_;
    const std::int32_t serial_;
    std::atomic<bool> closing_{false};
};
