// TMainWindow: the main window, a menu bar above the fractal view, and its commands.
#include "app/main_window.h"

#include <span>
#include <string>

#include "app/about.h"
#include "app/commands.h"
#include "app/sequence_presets.h"
#include "engine/jfractal.h"
#include "engine/lyap_view.h"
#include "platform/app/application.h"
#include "platform/app/message.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_bar.h"
#include "platform/controls/menu_item.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

struct menu_entry {
    const char *label;
    std::uint32_t what;
};

constexpr menu_entry about_items[] = {{"About...", MSG_ABOUT}};

constexpr menu_entry palette_items[] = {
    {"Palette1", MSG_PALETTE_0},
    {"Palette2", MSG_PALETTE_1},
    {"Palette3", MSG_PALETTE_2},
    {"Palette4", MSG_PALETTE_3},
};

constexpr menu_entry iteration_items[] = {
    {"2", MSG_ITER_2},     {"4", MSG_ITER_4},     {"8", MSG_ITER_8},     {"16", MSG_ITER_16},
    {"32", MSG_ITER_32},   {"64", MSG_ITER_64},   {"128", MSG_ITER_128}, {"256", MSG_ITER_256},
    {"384", MSG_ITER_384}, {"512", MSG_ITER_512},
};

constexpr menu_entry type_items[] = {{"Lyapunov Space", MSG_TYPE_LYAPUNOV}};

BMenu *make_menu(const char *name, std::span<const menu_entry> items) {
    BMenu *menu = new BMenu(name, B_ITEMS_IN_COLUMN);
    for (const menu_entry &e : items) {
        menu->AddItem(new BMenuItem(e.label, new BMessage(e.what), 0, 0));
    }
    return menu;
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
    add_radio_menu(bar, make_menu("File", about_items), nullptr);
    // The marks start on the start-up view's palette and iterations.
    const lyap_view start;
    add_radio_menu(bar, make_menu("Palette", palette_items), palette_items[start.palette].label);
    iter_menu_ = make_menu("Iterations", iteration_items);
    add_radio_menu(bar, iter_menu_, std::to_string(start.iterations).c_str());
    add_radio_menu(bar, make_menu("Fractal type", type_items), "Lyapunov Space");
    bar->AddItem(make_sequence_menu());
    AddChild(bar);
    const float h = bar->Bounds().bottom - bar->Bounds().top;

    view = new TShowBit(BRect(0, h + 1, 188, 188), B_FOLLOW_ALL_SIDES);
    AddChild(view);

    // The image buffer's size bounds the window: size_x and size_y never grow past it.
    SetSizeLimits(80, static_cast<float>(size_x), 100, h + static_cast<float>(size_y) + 1);
    ResizeTo(static_cast<float>(size_x), h + static_cast<float>(size_y) + 1);
    SetPulseRate(100000);
    Show();
    Unlock();
}

TMainWindow::~TMainWindow() = default;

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
        case MSG_PALETTE_3:
            view->set_palette(static_cast<std::int32_t>(what - MSG_PALETTE_0));
            break;
        case MSG_TYPE_NONE:
            view->stop();
            view->master->fractal_type = no_fractal_type;
            view->redraw_fractal();
            break;
        case MSG_TYPE_LYAPUNOV:
            view->stop();
            view->master->fractal_type = lyapunov_space_type;
            view->master->reset();
            // reset brings back the start-up iterations; the menu and the view say so too.
            view->iter = view->master->iterations;
            iter_menu_->FindItem(std::to_string(view->iter).c_str())->SetMarked(true);
            view->setcontrols();
            view->redraw_fractal();
            break;
        case MSG_KILL_THREADS:
            view->killthreads();
            break;
        case MSG_ABOUT:
            dialog(about_text);
            break;
        case MSG_SEQUENCE_ENTERED:
            view->sequence_entered();
            break;
        case MSG_WARM_UP_ENTERED:
            view->warm_up_entered();
            break;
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
    view->stop();
    JFRACTAL &master = *view->master;
    master.set_sequence(preset.sequence);
    master.set_warm_up(preset.warm_up);
    master.a_min = preset.a_min;
    master.a_max = preset.a_max;
    master.b_min = preset.b_min;
    master.b_max = preset.b_max;
    master.iterations = preset.iterations;
    view->iter = preset.iterations;
    iter_menu_->FindItem(std::to_string(preset.iterations).c_str())->SetMarked(true);
    view->show_sequence();
    view->redraw_fractal();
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
