// TMainWindow: the main window, a menu bar above the fractal view, and its commands.
#include "app/main_window.h"

#include <algorithm>
#include <new>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "app/about.h"
#include "app/commands.h"
#include "app/go_to_fields.h"
#include "app/go_to_window.h"
#include "app/save_progress.h"
#include "app/sequence_presets.h"
#include "app/stop_signals.h"
#include "app/window_placement.h"
#include "engine/colour_presets.h"
#include "engine/lyap_view.h"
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
#include "tools/render_image.h"
#include "tools/render_options.h"
#include "tools/view_parameters.h"
#include "view/colours_window.h"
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

constexpr menu_entry window_items[] = {
    {"Show Controls", MSG_SHOW_CONTROLS},
    {"Colours\u2026", MSG_SHOW_COLOURS, 'k', B_CONTROL_KEY},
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
    view->region_changed = [this](const lyap_view &before) { region_changed(before); };
    view->view_shown = [this](const lyap_view &shown) { mark_menus(shown); };
    view->navigated = [this](const lyap_view &before, std::chrono::steady_clock::time_point when) {
        history_.navigate(before, view->current_view(), when);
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
    SetPulseRate(100000);
    Show();
    Unlock();
}

// The dialog outlives the window, as the panel does: from now on OK sends nothing.
TMainWindow::~TMainWindow() { go_to_->set_target(nullptr); }

void TMainWindow::set_fit(bool on) {
    fit_item_->SetMarked(on);
    view->set_fit(on);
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
        case B_SAVE_REQUESTED:
            save_image(message->path);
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
        case MSG_FIT_TO_WINDOW:
            set_fit(!view->fit);
            break;
        case MSG_APPLY_SIZE:
            view->apply_size();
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
    if (!done && !colour_drag_before_) colour_drag_before_ = before;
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
}

BMenu *TMainWindow::make_sequence_menu() {
    BMenu *menu = new BMenu("Sequence", B_ITEMS_IN_COLUMN);
    const std::span<const sequence_preset> presets = sequence_presets();
    for (std::uint32_t i = 0; i < presets.size(); ++i) {
        menu->AddItem(
            new BMenuItem(presets[i].label.c_str(), new BMessage(MSG_SEQUENCE_PRESET_0 + i), 0, 0));
    }
    return menu;
}

void TMainWindow::apply_preset(const sequence_preset &preset) {
    const lyap_view before = view->current_view();
    lyap_view shown = before;
    shown.sequence = preset.sequence;
    shown.warm_up = preset.warm_up;
    shown.a_min = preset.a_min;
    shown.a_max = preset.a_max;
    shown.b_min = preset.b_min;
    shown.b_max = preset.b_max;
    shown.iterations = preset.iterations;
    view->show_view(shown);
    region_changed(before);
}

bool TMainWindow::QuitRequested() {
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
