// TMainWindow: the main window, a menu bar above the fractal view, and its commands.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bookmarks.h"
#include "app/go_to_fields.h"
#include "app/undo_history.h"
#include "app/view_history.h"
#include "platform/interface/geometry.h"
#include "platform/interface/window.h"

class BFilePanel;
class bookmark_name_window;
class bookmarks_window;
class BMenu;
class background_save;
class save_window;
class BMenuItem;
class BMessage;
class TShowBit;
enum class view_source;
class go_to_window;
class surprise_me;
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
    // Writes the shown view at another size or supersampled, rendered in the background with a
    // window that shows how far it has come; an alert says why when it cannot.
    void start_save(const std::string &path, int width, int height, int supersample);
    // Ends the save in the background, stopping it if it still runs, and closes its window.
    void end_save();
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
    // Every view shown, from where: a step of the undo history, or part of one.
    void record_shown(const lyap_view &shown, view_source source);
    // Undo or Redo: the step's view shown, as a change of region or colouring for Back.
    void step_undo(bool redo);
    // Runs show, which shows a view that is no change of the undo history's (a view it brings
    // back, a new size's fitted region).
    void unrecorded(const std::function<void()> &show);
    void set_size_limits();
    // The Sequence menu, one item per preset.
    static BMenu *make_sequence_menu();
    // A preset's sequence, warm-up, region and iterations, in the panel and the menu too.
    void apply_preset(const sequence_preset &preset);
    // Shows a pick of Surprise Me, as a preset is shown: a step of the history.
    void show_pick(const lyap_view &pick);

    // The Bookmarks menu: its two commands, then an item for each bookmark; and the Manage
    // window's list.
    void show_bookmarks();
    // Writes changed as the bookmarks file, asking first to replace a damaged one; on success it
    // is the bookmarks from now on. An alert says why when it cannot be written.
    bool keep_bookmarks(const std::vector<bookmark> &changed);
    // The name window's name, a rename and a deletion from the Manage window, a bookmark's item.
    void bookmark_named(const std::string &typed);
    void rename_bookmark(const BMessage &message);
    void delete_bookmark(const BMessage &message);
    void show_bookmark(const std::string &name);
    // The place of the bookmark a Manage window's message names, if its list is still shown.
    std::optional<std::size_t> managed_bookmark(const BMessage &message) const;

    // Kept so that a view shown from elsewhere, such as "Lyapunov Space", which brings back the
    // start-up count, can mark its palette and iterations.
    BMenu *iter_menu_ = nullptr;
    BMenu *palette_menu_ = nullptr;
    BMenuItem *back_item_ = nullptr;
    BMenuItem *forward_item_ = nullptr;
    BMenuItem *fit_item_ = nullptr;
    BMenuItem *undo_item_ = nullptr;
    BMenuItem *redo_item_ = nullptr;
    view_history history_{lyap_view{}};
    undo_history undo_{lyap_view{}};
    // The view last shown, and whether views shown now are changes the undo history records.
    lyap_view last_shown_;
    bool recording_ = true;
    // The navigation burst the last navigation step belonged to, and when that step came.
    std::uint64_t navigation_burst_ = 0;
    std::optional<std::chrono::steady_clock::time_point> last_navigation_;
    // How many drags the Colours window has begun: the one under way is the last.
    std::uint64_t colour_drags_ = 0;
    BMenu *bookmarks_menu_ = nullptr;
    std::string bookmarks_path_;
    std::vector<bookmark> bookmarks_;
    // Whether the file held a fault when it was read: it is replaced only once the person says so.
    bool bookmarks_damaged_ = false;
    // The view shown when Add Bookmark was chosen, which its name is asked for.
    lyap_view bookmark_view_;
    // Made hidden with the window, shown when asked for; they go after the window.
    bookmark_name_window *name_window_ = nullptr;
    bookmarks_window *manage_window_ = nullptr;
    // The number of the bookmarks list the Manage window shows.
    std::int32_t bookmark_list_ = 0;
    // The Go To dialog, hidden until View > Go To... or Iterations > Other... brings it up.
    go_to_window *go_to_ = nullptr;
    std::unique_ptr<BFilePanel> save_panel_;
    std::unique_ptr<BFilePanel> open_panel_;
    std::unique_ptr<surprise_me> surprise_;
    // The save in the background, one at a time, and its window; the serial number tells its
    // messages from those of a save before it.
    std::unique_ptr<background_save> save_;
    save_window *save_window_ = nullptr;
    std::int32_t save_serial_ = 0;
    // The view shown when a drag in the Colours window began, until its release.
    std::optional<lyap_view> colour_drag_before_;
    // The Colours window is placed beside the panel when it is first shown, and stays where the
    // person puts it from then on.
    bool colours_placed_ = false;
    // The Inspector likewise, below the panel.
    bool inspector_placed_ = false;
};
