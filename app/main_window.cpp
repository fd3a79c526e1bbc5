// TMainWindow: the main window, a menu bar above the fractal view, and its commands.
#include "app/main_window.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <new>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/about.h"
#include "app/background_save.h"
#include "app/bookmark_name_window.h"
#include "app/bookmarks.h"
#include "app/bookmarks_window.h"
#include "app/commands.h"
#include "app/go_to_fields.h"
#include "app/go_to_window.h"
#include "app/save_progress.h"
#include "app/save_size.h"
#include "app/save_window.h"
#include "app/sequence_presets.h"
#include "app/stop_signals.h"
#include "app/surprise_me.h"
#include "app/window_placement.h"
#include "engine/colour_presets.h"
#include "engine/lyap_view.h"
#include "engine/sequence_text.h"
#include "platform/app/application.h"
#include "platform/app/message.h"
#include "platform/controls/alert.h"
#include "platform/controls/clipboard.h"
#include "platform/controls/file_panel.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_bar.h"
#include "platform/controls/menu_item.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/screen.h"
#include "tools/output_file.h"
#include "tools/quoting.h"
#include "tools/render_image.h"
#include "tools/render_options.h"
#include "tools/view_parameters.h"
#include "view/colours_window.h"
#include "view/inspector_window.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

struct menu_entry {
    const char *label;
    std::uint32_t what;
    char shortcut = 0;
    std::uint32_t modifiers = 0;
};

constexpr menu_entry file_items[] = {
    {"Save Image\u2026", MSG_SAVE_IMAGE, 's', B_CONTROL_KEY},
    {"Open Image\u2026", MSG_OPEN_IMAGE, 'o', B_CONTROL_KEY},
    {"Copy Render Command", MSG_COPY_COMMAND, 'c', B_CONTROL_KEY | B_SHIFT_KEY},
    {"About...", MSG_ABOUT},
    {"Quit", MSG_QUIT, 'q', B_CONTROL_KEY},
};

constexpr menu_entry edit_items[] = {
    {"Undo", MSG_UNDO, 'z', B_CONTROL_KEY},
    {"Redo", MSG_REDO, 'z', B_CONTROL_KEY | B_SHIFT_KEY},
};

constexpr menu_entry palette_items[] = {
    {"Palette1", MSG_PALETTE_0},
    {"Palette2", MSG_PALETTE_1},
    {"Palette3", MSG_PALETTE_2},
    {"Palette4", MSG_PALETTE_3},
};

constexpr menu_entry iteration_items[] = {
    {"2", MSG_ITER_2},
    {"4", MSG_ITER_4},
    {"8", MSG_ITER_8},
    {"16", MSG_ITER_16},
    {"32", MSG_ITER_32},
    {"64", MSG_ITER_64},
    {"128", MSG_ITER_128},
    {"256", MSG_ITER_256},
    {"384", MSG_ITER_384},
    {"512", MSG_ITER_512},
    {"Other\u2026", MSG_GO_TO_ITERATIONS},
};

constexpr menu_entry type_items[] = {{"Lyapunov Space", MSG_TYPE_LYAPUNOV}};

// B_COMMAND_KEY is Alt.
constexpr menu_entry view_items[] = {
    {"Back", MSG_BACK, B_LEFT_ARROW, B_COMMAND_KEY},
    {"Forward", MSG_FORWARD, B_RIGHT_ARROW, B_COMMAND_KEY},
    {"Fit to Window", MSG_FIT_TO_WINDOW, 'f', B_CONTROL_KEY},
    {"Full Screen", MSG_FULL_SCREEN, static_cast<char>(B_F11_KEY)},
    {"Go To\u2026", MSG_GO_TO, 'g', B_CONTROL_KEY},
};

constexpr menu_entry bookmark_items[] = {
    {"Add Bookmark\u2026", MSG_ADD_BOOKMARK, 'd', B_CONTROL_KEY},
    {"Manage\u2026", MSG_MANAGE_BOOKMARKS},
};

// What the program tells the window once it shows: the bookmarks file could not all be read.
constexpr std::uint32_t msg_bookmarks_fault = 0x4b626d66;  // 'Kbmf'

constexpr menu_entry window_items[] = {
    {"Show Controls", MSG_SHOW_CONTROLS},
    {"Colours\u2026", MSG_SHOW_COLOURS, 'k', B_CONTROL_KEY},
    {"Inspector", MSG_SHOW_INSPECTOR, 'i', B_CONTROL_KEY},
};

// The window's smallest content, below the bar too.
constexpr float min_width = 80;
constexpr float min_height = 100;

// The name Save suggests, and the file Copy Render Command's command writes.
constexpr const char *image_name = "kestrova.png";

void warn(const std::string &text) {
    BAlert *alert = new BAlert("Kestrova", text.c_str(), "OK", nullptr, nullptr,
                               B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
    alert->SetShortcut(0, static_cast<char>(B_ESCAPE));
    alert->Go();
}

// A save in the background takes the processors while it runs: one at a time.
void refuse_second_save(const std::string &path) {
    warn("Kestrova is still saving " + path.substr(path.rfind('/') + 1) +
         ": wait for that save to end, or cancel it, before saving again.");
}

bool is_png_name(const std::string &name) {
    return name.size() > 4 && (name.ends_with(".png") || name.ends_with(".PNG"));
}
BMenu *make_menu(const char *name, std::span<const menu_entry> items) {
    BMenu *menu = new BMenu(name, B_ITEMS_IN_COLUMN);
    for (const menu_entry &e : items) {
        menu->AddItem(new BMenuItem(e.label, new BMessage(e.what), e.shortcut, e.modifiers));
    }
    return menu;
}

// The menus' shortcuts are the program's: pressed in the other window, they come here as well.
void share_shortcuts(const BMenu &menu, BWindow &other, BLooper &here) {
    for (std::int32_t i = 0; i < menu.CountItems(); ++i) {
        const BMenuItem *item = menu.ItemAt(i);
        std::uint32_t modifiers = 0;
        const char key = item->Shortcut(&modifiers);
        if (item->Submenu() != nullptr) {
            share_shortcuts(*item->Submenu(), other, here);
        } else if (key != 0 && item->Message() != nullptr) {
            other.AddShortcut(key, modifiers, new BMessage(*item->Message()), &here);
        }
    }
}

// Radio mode and the starting mark are set once the menu is in the bar.
void add_radio_menu(BMenuBar *bar, BMenu *menu, const char *marked) {
    bar->AddItem(menu);
    menu->SetRadioMode(true);
    if (marked != nullptr) {
        menu->FindItem(marked)->SetMarked(true);
    }
}

}  // namespace

TMainWindow::TMainWindow(BRect frame, const char *title, window_type type, std::uint32_t flags)
    : BWindow(frame, title, type, flags, B_CURRENT_WORKSPACE) {
    Lock();

    BMenuBar *bar = new BMenuBar(BRect(0, 0, 1000, 15), "MB", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                                 B_ITEMS_IN_ROW, true);
    add_radio_menu(bar, make_menu("File", file_items), nullptr);
    BMenu *edit_menu = make_menu("Edit", edit_items);
    bar->AddItem(edit_menu);
    undo_item_ = edit_menu->ItemAt(0);
    redo_item_ = edit_menu->ItemAt(1);
    // The marks start on the start-up view's palette and iterations.
    const lyap_view start;
    palette_menu_ = make_menu("Palette", palette_items);
    add_radio_menu(bar, palette_menu_, palette_items[start.palette].label);
    iter_menu_ = make_menu("Iterations", iteration_items);
    add_radio_menu(bar, iter_menu_, std::to_string(start.iterations).c_str());
    add_radio_menu(bar, make_menu("Fractal type", type_items), "Lyapunov Space");
    BMenu *view_menu = make_menu("View", view_items);
    bar->AddItem(view_menu);
    back_item_ = view_menu->ItemAt(0);
    forward_item_ = view_menu->ItemAt(1);
    fit_item_ = view_menu->FindItem("Fit to Window");
    update_history_items();
    bar->AddItem(make_sequence_menu());
    bookmarks_menu_ = make_menu("Bookmarks", bookmark_items);
    bar->AddItem(bookmarks_menu_);
    bar->AddItem(make_menu("Window", window_items));
    AddChild(bar);
    const float h = bar->Bounds().bottom - bar->Bounds().top;

    view = new TShowBit(BRect(0, h + 1, 188, 188), B_FOLLOW_ALL_SIDES);
    AddChild(view);
    view->control_window->Lock();
    share_shortcuts(*bar, *view->control_window, *this);
    view->control_window->Unlock();
    view->colour_window->Lock();
    share_shortcuts(*bar, *view->colour_window, *this);
    view->colour_window->Unlock();
    view->inspector->Lock();
    share_shortcuts(*bar, *view->inspector, *this);
    view->inspector->AddShortcut('i', 0, new BMessage(MSG_HOLD_INSPECTED), this);
    view->inspector->Unlock();
    view->region_changed = [this](const lyap_view &before) { region_changed(before); };
    view->view_shown = [this](const lyap_view &shown, view_source source) {
        mark_menus(shown);
        record_shown(shown, source);
    };
    view->navigated = [this](const lyap_view &before, std::chrono::steady_clock::time_point when) {
        const lyap_view after = view->current_view();
        history_.navigate(before, after, when);
        // A burst of steps is one step of Undo as it is one of Back.
        if (!last_navigation_ || when - *last_navigation_ >= view_history::burst_gap)
            ++navigation_burst_;
        last_navigation_ = when;
        undo_.change(before, after, {undo_group_kind::navigation, navigation_burst_});
        update_history_items();
    };

    // The dialog takes the menus' shortcuts too: Ctrl+G held as it opens goes on opening it,
    // rather than typing into its field.
    go_to_ = new go_to_window(this);
    go_to_->Lock();
    share_shortcuts(*bar, *go_to_, *this);
    go_to_->Unlock();

    save_panel_ = std::make_unique<BFilePanel>(B_SAVE_PANEL, this);
    save_panel_->SetSaveText(image_name);
    save_panel_->SetSaveExtension(".png");
    open_panel_ = std::make_unique<BFilePanel>(B_OPEN_PANEL, this);
    open_panel_->SetFilter(is_png_name);
    surprise_ = std::make_unique<surprise_me>(this, MSG_SURPRISE_READY);

    set_size_limits();
    ResizeTo(static_cast<float>(size_x), h + static_cast<float>(size_y) + 1);
    // The window and the panel start on the screen side by side, the window smaller than the
    // image if they must.
    const start_up_frames placed = place_start_up_windows(
        BScreen(this).Frame(), Frame(), min_width, min_height, view->control_window->Frame());
    ResizeTo(placed.main.Width(), placed.main.Height());
    MoveTo(placed.main.LeftTop());
    view->control_window->Lock();
    view->control_window->MoveTo(placed.panel.LeftTop());
    view->control_window->Unlock();
    name_window_ = new bookmark_name_window();
    name_window_->set_target(this);
    manage_window_ = new bookmarks_window();
    manage_window_->set_target(this);
    bookmarks_path_ = bookmarks_path();
    bookmarks_read read;
    if (!bookmarks_path_.empty()) read = read_bookmarks(bookmarks_path_);
    bookmarks_ = read.bookmarks;
    bookmarks_damaged_ = !read.error.empty();
    show_bookmarks();

    SetPulseRate(100000);
    Show();
    if (bookmarks_damaged_) {
        // Said once, when the window shows; the file stays as it is.
        BMessage fault(msg_bookmarks_fault);
        fault.text = read.error;
        PostMessage(&fault);
    }
    Unlock();
}

// The dialogs outlive the window, as the panel does: from now on they send nothing.
TMainWindow::~TMainWindow() {
    go_to_->set_target(nullptr);
    name_window_->set_target(nullptr);
    manage_window_->set_target(nullptr);
}

void TMainWindow::set_fit(bool on) {
    fit_item_->SetMarked(on);
    unrecorded([&] { view->set_fit(on); });
    set_size_limits();
}

void TMainWindow::set_size_limits() {
    const float bar = view->Frame().top;
    if (view->fit) {
        // The image follows the window to any size the screen holds.
        const BRect screen = BScreen(this).Frame();
        SetSizeLimits(min_width, std::max(min_width, screen.Width()), min_height,
                      std::max(min_height, screen.Height()));
    } else {
        // The image's size bounds the window: size_x and size_y never grow past it.
        SetSizeLimits(min_width, static_cast<float>(image_width), min_height,
                      bar + static_cast<float>(image_height));
    }
}

void TMainWindow::MessageReceived(BMessage *message) {
    const std::uint32_t what = message->what;
    switch (what) {
        case MSG_ITER_2:
        case MSG_ITER_4:
        case MSG_ITER_8:
        case MSG_ITER_16:
        case MSG_ITER_32:
        case MSG_ITER_64:
        case MSG_ITER_128:
        case MSG_ITER_256:
        case MSG_ITER_384:
        case MSG_ITER_512:
        case MSG_ITER_768:
        case MSG_ITER_1024:
            view->set_iter(static_cast<std::int32_t>(what));
            break;
        case MSG_PALETTE_0:
        case MSG_PALETTE_1:
        case MSG_PALETTE_2:
        case MSG_PALETTE_3: {
            // A palette is the default colouring again, with that palette.
            const lyap_view before = view->current_view();
            view->set_palette(static_cast<std::int32_t>(what - MSG_PALETTE_0));
            colouring_changed(before);
            break;
        }
        case MSG_TYPE_NONE:
            view->select_no_fractal();
            break;
        case MSG_TYPE_LYAPUNOV: {
            const lyap_view before = view->current_view();
            view->select_lyapunov_space();
            region_changed(before);
            break;
        }
        case MSG_KILL_THREADS:
            view->killthreads();
            break;
        case MSG_ABOUT:
            dialog(about_text);
            break;
        case MSG_SAVE_IMAGE:
            if (save_) {
                refuse_second_save(save_->path());
                break;
            }
            save_panel_->SetSaveNumbers(save_size_numbers(size_x, size_y));
            save_panel_->Show();
            break;
        case MSG_OPEN_IMAGE:
            open_panel_->Show();
            break;
        case MSG_COPY_COMMAND:
            BClipboard().SetText(render_command_line(shown_options(), image_name));
            break;
        case MSG_QUIT:
            PostMessage(B_QUIT_REQUESTED);
            break;
        case MSG_BACK:
            if (const std::optional<lyap_view> back = history_.back(view->current_view())) {
                view->show_view(*back);
            }
            update_history_items();
            break;
        case MSG_FORWARD:
            if (const std::optional<lyap_view> next = history_.forward(view->current_view())) {
                view->show_view(*next);
            }
            update_history_items();
            break;
        case MSG_UNDO:
        case MSG_REDO:
            step_undo(what == MSG_REDO);
            break;
        case MSG_ADD_BOOKMARK:
            bookmark_view_ = view->current_view();
            name_window_->ask("Bookmark " + std::to_string(bookmarks_.size() + 1));
            break;
        case MSG_BOOKMARK_NAMED:
            bookmark_named(message->text);
            break;
        case MSG_MANAGE_BOOKMARKS:
            manage_window_->Lock();
            if (manage_window_->IsHidden()) manage_window_->Show();
            manage_window_->Activate();
            manage_window_->Unlock();
            break;
        case MSG_RENAME_BOOKMARK:
            rename_bookmark(*message);
            break;
        case MSG_DELETE_BOOKMARK:
            delete_bookmark(*message);
            break;
        case MSG_SHOW_BOOKMARK:
            show_bookmark(message->text);
            break;
        case msg_bookmarks_fault:
            warn("The bookmarks file is damaged: " + message->text +
                 ". The Bookmarks menu holds the bookmarks before the fault; the file is kept as "
                 "it is until you change the bookmarks.");
            break;
        case B_SAVE_REQUESTED: {
            if (save_) {
                refuse_second_save(save_->path());
                break;
            }
            const int width = message->FindInt32(save_width).value_or(size_x);
            const int height = message->FindInt32(save_height).value_or(size_y);
            const int supersample = message->FindInt32(save_supersample).value_or(1);
            // The window's own image is rendered here, as it always was.
            if (width == size_x && height == size_y && supersample == 1) {
                save_image(message->path);
            } else {
                start_save(message->path, width, height, supersample);
            }
            break;
        }
        case MSG_CANCEL_SAVE:
            if (save_ && message->FindInt32("save") == save_->serial()) end_save();
            break;
        case MSG_SAVE_ENDED:
            if (save_ && message->FindInt32("save") == save_->serial()) {
                const std::string error = save_->finish();
                end_save();
                if (!error.empty()) warn("The image cannot be saved: " + error);
            }
            break;
        case B_REFS_RECEIVED:
        case B_SIMPLE_DATA:
            open_image(message->path);
            break;
        case MSG_SEQUENCE_ENTERED:
            view->sequence_entered(message->text);
            break;
        case MSG_WARM_UP_ENTERED:
            view->warm_up_entered(message->text);
            break;
        case MSG_SHOW_COLOURS:
            view->colour_window->Lock();
            if (!colours_placed_) {
                view->control_window->Lock();
                const BRect panel = view->control_window->Frame();
                view->control_window->Unlock();
                view->colour_window->MoveTo(
                    place_colours_window(BScreen(this).Frame(), panel, view->colour_window->Frame())
                        .LeftTop());
                colours_placed_ = true;
            }
            if (view->colour_window->IsHidden()) view->colour_window->Show();
            view->colour_window->Activate();
            view->colour_window->Unlock();
            break;
        case MSG_SHOW_INSPECTOR:
            view->inspector->Lock();
            if (!inspector_placed_) {
                view->control_window->Lock();
                const BRect panel = view->control_window->Frame();
                view->control_window->Unlock();
                view->inspector->MoveTo(
                    place_inspector_window(BScreen(this).Frame(), panel, view->inspector->Frame())
                        .LeftTop());
                inspector_placed_ = true;
            }
            // Shown without the focus, which stays here for I over the image.
            if (view->inspector->IsHidden()) view->inspector->Show();
            view->inspector->Unlock();
            break;
        case MSG_HOLD_INSPECTED:
            view->hold_inspected();
            break;
        case MSG_FIT_TO_WINDOW:
            set_fit(!view->fit);
            break;
        case MSG_APPLY_SIZE:
            unrecorded([&] { view->apply_size(); });
            break;
        case MSG_FULL_SCREEN:
            // The image fills the screen only if it follows the window; Fit stays on after.
            if (!IsFullScreen()) set_fit(true);
            SetFullScreen(!IsFullScreen());
            break;
        case MSG_GO_TO:
        case MSG_GO_TO_ITERATIONS:
            // A pick of Other... marks it in the radio menu: the marks go back to the view's.
            mark_menus(view->current_view());
            go_to_->open(view->current_view(), size_x, size_y,
                         what == MSG_GO_TO ? go_to_field::a_min : go_to_field::iterations);
            break;
        case MSG_GO_TO_ENTERED:
            go_to(go_to_->entered());
            break;
        case MSG_SHOW_CONTROLS: {
            BWindow &panel = *view->control_window;
            panel.Lock();
            panel.MoveTo(
                place_panel_beside(BScreen(this).Frame(), Frame(), panel.Frame()).LeftTop());
            if (panel.IsHidden()) panel.Show();
            panel.Activate();
            panel.Unlock();
            break;
        }
        case MSG_SURPRISE_ME:
            if (const std::optional<lyap_view> pick = surprise_->pick(view->current_view())) {
                show_pick(*pick);
            }
            break;
        case MSG_SURPRISE_READY:
            if (const std::optional<lyap_view> pick = surprise_->ready(view->current_view())) {
                show_pick(*pick);
            }
            break;
        case MSG_COLOURING_EDITED:
        case MSG_COLOURING_SET:
            show_edited_colouring(what == MSG_COLOURING_SET);
            break;
        case MSG_COLOUR_PRESET: {
            const std::span<const colour_preset> presets = colour_presets();
            const std::size_t index =
                static_cast<std::size_t>(message->FindInt32(preset_field).value_or(-1));
            if (index >= presets.size()) break;
            const lyap_view before = view->current_view();
            lyap_view shown = before;
            apply_colour_preset(presets[index], shown);
            view->show_view(shown, view_source::menu);
            colouring_changed(before);
            break;
        }
        default:
            // Codes below the first preset's wrap round to numbers far beyond the last.
            if (what - MSG_SEQUENCE_PRESET_0 < sequence_presets().size()) {
                apply_preset(sequence_presets()[what - MSG_SEQUENCE_PRESET_0]);
            }
            // Anything else is not a command of this window: ignored, not handed to the default
            // handling.
            break;
    }
}

render_options TMainWindow::shown_options() const {
    render_options options;
    options.view = view->current_view();
    options.width = size_x;
    options.height = size_y;
    options.threads = cpucount;
    return options;
}

void TMainWindow::save_image(const std::string &path) {
    // The temporary file is gone by the time the alert says why there is no image.
    const std::string error = write_image(path);
    if (!error.empty()) warn("The image cannot be saved: " + error);
}

std::string TMainWindow::write_image(const std::string &path) {
    render_options options = shown_options();
    options.output = path;
    // The save panel has asked before replacing a file, read-only or not.
    output_file out(path, read_only_file::replace);
    if (!out.is_open()) return out.error();
    // The render keeps this thread busy: a box over the image shows how far it has come, in
    // the middle of what the screen shows of the window.
    const BRect on_screen = Frame() & BScreen().Frame();
    const BRect seen = on_screen.IsValid()
                           ? BRect(on_screen.left - Frame().left, on_screen.top - Frame().top,
                                   on_screen.right - Frame().left, on_screen.bottom - Frame().top)
                           : Bounds();
    auto *progress = new save_progress(seen, path);
    AddChild(progress);
    progress->show_rows(0, options.height);
    // Rendered afresh, as kestrova-render does, so that the file does not depend on how far
    // the window's computation has come.
    struct stopped {};
    std::string error;
    bool stopping = false;
    try {
        error = render_image(options, out.stream(), nullptr, [&](int done, int rows) {
                    if (stop_signals::stopping()) throw stopped{};
                    progress->show_rows(done, rows);
                }).message;
    } catch (const stopped &) {
        stopping = true;
    } catch (const std::bad_alloc &) {
        error = "not enough memory";
    } catch (const std::system_error &e) {
        error = "cannot start the worker threads: " + e.code().message();
    }
    RemoveChild(progress);
    delete progress;
    view->Invalidate();
    // A stopped or failed save leaves nothing: the temporary file goes with out, uncommitted.
    if (stopping || !error.empty()) return error;
    return out.commit() ? std::string() : out.error();
}

void TMainWindow::start_save(const std::string &path, int width, int height, int supersample) {
    render_options options = shown_options();
    options.width = width;
    options.height = height;
    options.supersample = supersample;
    options.output = path;
    // The save panel has asked before replacing a file, read-only or not.
    auto out = std::make_unique<output_file>(path, read_only_file::replace);
    if (!out->is_open()) return warn("The image cannot be saved: " + out->error());
    try {
        save_ = std::make_unique<background_save>(std::move(options), std::move(out), *this,
                                                  MSG_SAVE_ENDED, ++save_serial_);
    } catch (const std::system_error &e) {
        return warn("The image cannot be saved: cannot start its thread: " + e.code().message());
    }
    save_window_ =
        new save_window(Frame(), path, save_->progress(), *this, MSG_CANCEL_SAVE, save_serial_);
    save_window_->Show();
}

void TMainWindow::end_save() {
    save_.reset();
    if (save_window_ != nullptr) save_window_->close();
    save_window_ = nullptr;
}

void TMainWindow::open_image(const std::string &path) {
    const stored_view stored = load_stored_view(path);
    parse_outcome parsed;
    if (stored.error.empty()) {
        // The parameters are checked as kestrova-render's --from checks them, for an output
        // that is never written.
        parsed = parse_render_options({"--from", path, image_name}, cpucount,
                                      [&stored](const std::string &) { return stored; });
    }
    std::string error = stored.error.empty() ? parsed.error : stored.error;
    if (!error.empty()) {
        if (error.starts_with("--from: ")) error.erase(0, 8);
        warn("The image cannot be opened: " + error);
        return;
    }
    const lyap_view before = view->current_view();
    // The image keeps no skew terms: the next zoom moves Morph and First X as the start-up
    // view's do.
    view->show_view(parsed.options.view);
    region_changed(before);
}

void TMainWindow::go_to(const go_to_texts &texts) {
    const lyap_view before = view->current_view();
    // Read again against the view and size of now, which may have changed while the dialog was
    // open.
    const go_to_reading reading = read_go_to(texts, before, size_x, size_y);
    if (!reading.view) {
        for (std::size_t i = 0; i < go_to_field_count; ++i) {
            if (reading.reasons[i].empty()) continue;
            warn("Go To: " + std::string(go_to_field_label(static_cast<go_to_field>(i))) + ": " +
                 reading.reasons[i]);
            break;
        }
        return;
    }
    // OK on the view shown computes nothing again.
    if (*reading.view == before) return;
    view->show_view(*reading.view);
    region_changed(before);
}

void TMainWindow::mark_menus(const lyap_view &shown) {
    // A gradient colouring is none of the palettes.
    if (shown.colours.is_default()) {
        palette_menu_->ItemAt(shown.palette)->SetMarked(true);
    } else if (BMenuItem *marked = palette_menu_->FindMarked()) {
        marked->SetMarked(false);
    }
    // A count the menu does not list leaves no item marked.
    if (BMenuItem *item = iter_menu_->FindItem(std::to_string(shown.iterations).c_str())) {
        item->SetMarked(true);
    } else if (BMenuItem *marked = iter_menu_->FindMarked()) {
        marked->SetMarked(false);
    }
}

void TMainWindow::region_changed(const lyap_view &before) {
    history_.step(before, view->current_view());
    update_history_items();
}

void TMainWindow::colouring_changed(const lyap_view &before) {
    if (before.colours != view->current_view().colours) region_changed(before);
}

void TMainWindow::show_edited_colouring(bool done) {
    const lyap_view before = view->current_view();
    if (!done && !colour_drag_before_) {
        colour_drag_before_ = before;
        ++colour_drags_;
    }
    lyap_view shown = before;
    shown.colours = view->colour_window->edited();
    view->show_view(shown, view_source::colours);
    if (!done) return;
    colouring_changed(colour_drag_before_.value_or(before));
    colour_drag_before_.reset();
}

void TMainWindow::update_history_items() {
    back_item_->SetEnabled(history_.can_go_back());
    forward_item_->SetEnabled(history_.can_go_forward());
    undo_item_->SetEnabled(undo_.can_undo());
    redo_item_->SetEnabled(undo_.can_redo());
}

void TMainWindow::record_shown(const lyap_view &shown, view_source source) {
    const lyap_view before = std::exchange(last_shown_, shown);
    if (!recording_) return;
    using kind = undo_group_kind;
    switch (source) {
        case view_source::navigation:
            // navigated records the step once it, or the whole drag, is done.
            return;
        case view_source::slider:
            // The moves one press of a slider makes, a drag until its release and the last move
            // the poll finds after it, are one step: the next press is the drag's end.
            undo_.change(before, shown, {kind::slider, view->slider_presses()});
            break;
        case view_source::colours:
            undo_.change(
                before, shown,
                colour_drag_before_ ? undo_group{kind::colours, colour_drags_} : undo_group{});
            break;
        default:
            undo_.change(before, shown);
            break;
    }
    update_history_items();
}

void TMainWindow::unrecorded(const std::function<void()> &show) {
    const bool was = std::exchange(recording_, false);
    show();
    recording_ = was;
}

void TMainWindow::step_undo(bool redo) {
    const lyap_view shown = view->current_view();
    const std::optional<lyap_view> next = redo ? undo_.redo(shown) : undo_.undo(shown);
    if (next) {
        unrecorded([&] { view->show_view(*next); });
        // Back's history steps where the region or the colouring changed, as for any view.
        const lyap_view now = view->current_view();
        if (now.a_min != shown.a_min || now.a_max != shown.a_max || now.b_min != shown.b_min ||
            now.b_max != shown.b_max || now.colours != shown.colours)
            history_.step(shown, now);
    }
    update_history_items();
}

void TMainWindow::show_bookmarks() {
    while (bookmarks_menu_->CountItems() > static_cast<std::int32_t>(std::size(bookmark_items)))
        delete bookmarks_menu_->RemoveItem(bookmarks_menu_->CountItems() - 1);
    std::vector<std::string> names;
    for (const bookmark &b : bookmarks_) {
        auto *show = new BMessage(MSG_SHOW_BOOKMARK);
        show->text = b.name;
        bookmarks_menu_->AddItem(new BMenuItem(b.name.c_str(), show));
        names.push_back(b.name);
    }
    manage_window_->show_bookmarks(names, ++bookmark_list_);
}

bool TMainWindow::keep_bookmarks(const std::vector<bookmark> &changed) {
    if (bookmarks_path_.empty()) {
        warn(
            "The bookmarks cannot be saved: there is no configuration folder, as neither "
            "XDG_CONFIG_HOME nor HOME is an absolute path.");
        return false;
    }
    if (bookmarks_damaged_) {
        BAlert *ask = new BAlert(
            "Kestrova",
            ("Replace the damaged bookmarks file? " + quoted(bookmarks_path_, quoted_name_limit) +
             " would then hold the bookmarks the menu shows, with this change.")
                .c_str(),
            "Cancel", "Replace", nullptr, B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
        ask->SetShortcut(0, static_cast<char>(B_ESCAPE));
        if (ask->Go() != 1) return false;
    }
    const std::string error = write_bookmarks(bookmarks_path_, changed);
    if (!error.empty()) {
        warn("The bookmarks cannot be saved: " + error);
        return false;
    }
    bookmarks_damaged_ = false;
    bookmarks_ = changed;
    show_bookmarks();
    return true;
}

void TMainWindow::bookmark_named(const std::string &typed) {
    const std::string name = trimmed_name(typed);
    const std::string refusal = bookmark_name_refusal(name, bookmarks_, bookmarks_.size());
    if (!refusal.empty()) {
        name_window_->refuse(refusal);
        return;
    }
    name_window_->Lock();
    name_window_->Hide();
    name_window_->Unlock();
    std::vector<bookmark> changed = bookmarks_;
    // A bookmark keeps what an image keeps: the next zoom from it moves Morph and First X as the
    // start-up view's do, in this run as after a restart.
    lyap_view kept = bookmark_view_;
    const lyap_view start;
    kept.morph_skew_x = start.morph_skew_x;
    kept.morph_skew_y = start.morph_skew_y;
    kept.first_x_skew_x = start.first_x_skew_x;
    kept.first_x_skew_y = start.first_x_skew_y;
    changed.push_back({name, kept});
    keep_bookmarks(changed);
}

std::optional<std::size_t> TMainWindow::managed_bookmark(const BMessage &message) const {
    const std::optional<std::int32_t> index = message.FindInt32(bookmark_field);
    if (message.FindInt32(list_field) != bookmark_list_ || !index || *index < 0 ||
        static_cast<std::size_t>(*index) >= bookmarks_.size())
        return std::nullopt;
    return static_cast<std::size_t>(*index);
}

void TMainWindow::rename_bookmark(const BMessage &message) {
    const std::optional<std::size_t> index = managed_bookmark(message);
    if (!index) return;
    const std::string name = trimmed_name(message.text);
    const std::string refusal = bookmark_name_refusal(name, bookmarks_, *index);
    if (!refusal.empty()) {
        manage_window_->refuse(refusal);
        return;
    }
    if (name == bookmarks_[*index].name) return;
    std::vector<bookmark> changed = bookmarks_;
    changed[*index].name = name;
    // Not kept: the field shows the name kept.
    if (!keep_bookmarks(changed)) show_bookmarks();
}

void TMainWindow::delete_bookmark(const BMessage &message) {
    const std::optional<std::size_t> index = managed_bookmark(message);
    if (!index) return;
    BAlert *ask = new BAlert(
        "Kestrova", ("Delete the bookmark " + quoted(bookmarks_[*index].name) + "?").c_str(),
        "Cancel", "Delete", nullptr, B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
    ask->SetShortcut(0, static_cast<char>(B_ESCAPE));
    if (ask->Go() != 1) return;
    std::vector<bookmark> changed = bookmarks_;
    changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(*index));
    keep_bookmarks(changed);
}

void TMainWindow::show_bookmark(const std::string &name) {
    const auto found = std::find_if(bookmarks_.begin(), bookmarks_.end(),
                                    [&name](const bookmark &b) { return b.name == name; });
    if (found == bookmarks_.end()) return;
    const lyap_view before = view->current_view();
    view->show_view(found->view);
    region_changed(before);
}

BMenu *TMainWindow::make_sequence_menu() {
    BMenu *menu = new BMenu("Sequence", B_ITEMS_IN_COLUMN);
    const std::span<const sequence_preset> presets = sequence_presets();
    for (std::uint32_t i = 0; i < presets.size(); ++i) {
        menu->AddItem(
            new BMenuItem(presets[i].label.c_str(), new BMessage(MSG_SEQUENCE_PRESET_0 + i), 0, 0));
    }
    menu->AddItem(new BMenuItem("Surprise Me", new BMessage(MSG_SURPRISE_ME), 0, 0));
    return menu;
}

void TMainWindow::apply_preset(const sequence_preset &preset) {
    const lyap_view before = view->current_view();
    lyap_view shown = before;
    [[maybe_unused]] const bool expands = set_sequence_text(shown, preset.sequence).ok();
    assert(expands && "a preset's sequence is a text that expands");
    shown.warm_up = preset.warm_up;
    shown.a_min = preset.a_min;
    shown.a_max = preset.a_max;
    shown.b_min = preset.b_min;
    shown.b_max = preset.b_max;
    shown.iterations = preset.iterations;
    view->show_view(shown);
    region_changed(before);
}

void TMainWindow::show_pick(const lyap_view &pick) {
    // A step of the history from the view before, as any change of region.
    const lyap_view before = view->current_view();
    view->show_view(pick);
    region_changed(before);
}

bool TMainWindow::QuitRequested() {
    // Quitting ends a save under way, which leaves no file.
    if (save_) end_save();
    if (view->running) {
        // The workers are stopped now; the repeated request, queued behind whatever is
        // pending, then finds nothing running.
        view->stop();
        PostMessage(B_QUIT_REQUESTED);
        return false;
    }
    be_app->PostMessage(B_QUIT_REQUESTED);
    return true;
}
