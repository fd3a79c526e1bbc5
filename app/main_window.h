// TMainWindow: the main window, a menu bar above the fractal view, and its commands.
#pragma once

#include <cstdint>

#include "platform/interface/geometry.h"
#include "platform/interface/window.h"

class BMenu;
class BMessage;
class TShowBit;
struct sequence_preset;

class TMainWindow : public BWindow {
  public:
    // Builds the menus and the view, fits the window to the image below the bar and shows it.
    TMainWindow(BRect frame, const char *title, window_type type, std::uint32_t flags);
    ~TMainWindow() override;

    void MessageReceived(BMessage *message) override;
    // While a computation runs, stops it and asks again later; otherwise lets the window close
    // and the application quit.
    bool QuitRequested() override;

    TShowBit *view = nullptr;

  private:
    // The Sequence menu, one item per preset.
    static BMenu *make_sequence_menu();
    // A preset's sequence, warm-up, region and iterations, in the panel and the menu too.
    void apply_preset(const sequence_preset &preset);

    // Kept so that "Lyapunov Space", which brings back the start-up count, can mark it again.
    BMenu *iter_menu_ = nullptr;
};
