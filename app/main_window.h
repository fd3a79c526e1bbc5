// TMainWindow: the main window, a menu bar above the fractal view, and its commands.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/go_to_fields.h"
#include "app/view_history.h"
#include "platform/interface/geometry.h"
#include "platform/interface/window.h"

class BFilePanel;
class BMenu;
class BMenuItem;
class BMessage;
class TShowBit;
class go_to_window;
struct render_options;
struct sequence_preset;

class TMainWindow : public BWindow {
  public:
    // Builds the menus and the view, fits the window to the image below the bar, places it and
    // the panel on the screen (app/window_placement.h) and shows it. Made once the display is
    // open, so that the screen is known.
    TMainWindow(BRect frame, const char *title, window_type type, std::uint32_t flags);
    ~TMainWindow() override;

    void MessageReceived(BMessage *message) override;
    // While a computation runs, stops it and asks again later; otherwise lets the window close
    // and the application quit.
    bool QuitRequested() override;

    // Fit to Window on or off: the menu's mark, the view, and the window's size limits (the
    // screen's size, or the image's).
    void set_fit(bool on);

    TShowBit *view = nullptr;

  private:
    // The options with which kestrova-render renders what the window shows, at its size.
    render_options shown_options() const;
    // Writes the shown view as a PNG at path; an alert says why when it cannot.
    void save_image(const std::string &path);
    // The same, without the alert: why the image could not be written, or nothing when it was
    // written or a stop signal ended the save. Nothing of a failed save is left by then.
    std::string write_image(const std::string &path);
    // Shows the view stored in the image at path, as a step of the history; an alert says why
    // when the image holds none, and the view stays as it was.
    void open_image(const std::string &path);
    // Shows the view the Go To dialog's texts give, as a step of the history; an alert says why
    // when they give none at the image's size now.
    void go_to(const go_to_texts &texts);
    // Marks the shown view's palette and iterations in their menus.
    void mark_menus(const lyap_view &shown);
    void region_changed(const lyap_view &before);
    // A step of the history where the colouring changed from before's to the shown one's.
    void colouring_changed(const lyap_view &before);
    // The Colours window's colouring shown; done: the change is complete, a step of the history
    // from the view shown before the change, or before the drag it ends.
    void show_edited_colouring(bool done);
    void update_history_items();
    void set_size_limits();
    // The Sequence menu, one item per preset.
    static BMenu *make_sequence_menu();
    // A preset's sequence, warm-up, region and iterations, in the panel and the menu too.
    void apply_preset(const sequence_preset &preset);

    // Kept so that a view shown from elsewhere, such as "Lyapunov Space", which brings back the
    // start-up count, can mark its palette and iterations.
    BMenu *iter_menu_ = nullptr;
    BMenu *palette_menu_ = nullptr;
    BMenuItem *back_item_ = nullptr;
    BMenuItem *forward_item_ = nullptr;
    BMenuItem *fit_item_ = nullptr;
    view_history history_{lyap_view{}};
    // The Go To dialog, hidden until View > Go To... or Iterations > Other... brings it up.
    go_to_window *go_to_ = nullptr;
    std::unique_ptr<BFilePanel> save_panel_;
    std::unique_ptr<BFilePanel> open_panel_;
    // The view shown when a drag in the Colours window began, until its release.
    std::optional<lyap_view> colour_drag_before_;
    // The Colours window is placed beside the panel when it is first shown, and stays where the
    // person puts it from then on.
    bool colours_placed_ = false;
};
