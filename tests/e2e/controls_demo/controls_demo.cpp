// A small program that shows every control in real windows: a menu bar with the main window's
// menus, the control panel's sliders, labels and check box, an alert, a window with a text
// field, buttons and the open and save panels, and one with a gradient strip and a colour
// picker for its selected stop. For looking at them; the real-window test drives it, reading
// what it prints.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/application.h"
#include "platform/controls/alert.h"
#include "platform/controls/button.h"
#include "platform/controls/check_box.h"
#include "platform/controls/colour_picker.h"
#include "platform/controls/file_panel.h"
#include "platform/controls/gradient_strip.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_bar.h"
#include "platform/controls/menu_item.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/string_view.h"
#include "platform/controls/text_control.h"
#include "platform/interface/view.h"
#include "platform/interface/window.h"
#include "platform/kernel/os.h"
#include "tests/model/window_names.h"

namespace {

// Each window is filled before it is shown, and main then gives its thread to app.Run(). Controls
// and panels report with a BMessage whose what code picks a branch in the MessageReceived of the
// window that hears it. The codes need to differ only within one window: the Iterations menu
// reuses 2 and 4, which mean other things in the windows further down. The files and colours
// windows print what they hear and flush at once; the colours window also keeps its strip and
// picker in step.
constexpr std::uint32_t show_about = 8192;

// Bands of colour where the program shows its image, so the controls stand against something.
class backdrop : public BView {
  public:
    explicit backdrop(BRect frame) : BView(frame, "backdrop", B_FOLLOW_ALL_SIDES, B_WILL_DRAW) {}
    void Draw(BRect) override {
        const BRect b = Bounds();
        // The last row is included because a BRect's bottom edge is itself a row of pixels.
        for (float y = 0; y <= b.bottom; y += 1) {
            // Dividing by the height in rows keeps t below 255. With a bottom of 387, the last row
            // gives 255 * 387 / 388, cut to 254, so red runs from 40 to 167 and blue from 200 down
            // to 73, all within a byte.
            const auto t = static_cast<std::uint8_t>(255.0f * y / (b.bottom + 1));
            SetHighColor(rgb_color{static_cast<std::uint8_t>(40 + t / 2), 40,
                                   static_cast<std::uint8_t>(200 - t / 2)});
            StrokeLine(BPoint(0, y), BPoint(b.right, y));
        }
    }
};

class demo_window : public BWindow {
  public:
    // The lock is held until after Show(), so the window's own thread handles no message while the
    // children are still being added. The frame includes its right and bottom edges, which makes
    // the content 384 by 404 pixels.
    demo_window() : BWindow(BRect(60, 60, 443, 463), "Kestrova 0.10", B_TITLED_WINDOW, 0) {
        Lock();
        auto *bar = new BMenuBar(BRect(0, 0, 1000, 15), "MB");
        auto *file = new BMenu("File");
        file->AddItem(new BMenuItem("About...", new BMessage(show_about)));
        bar->AddItem(file);
        auto *palette = new BMenu("Palette");
        // The four items share one code that MessageReceived does not act on; choosing one only
        // moves the radio mark.
        for (const char *label : {"Palette1", "Palette2", "Palette3", "Palette4"})
            palette->AddItem(new BMenuItem(label, new BMessage(96)));
        bar->AddItem(palette);
        palette->SetRadioMode(true);
        // The label must match one added above exactly, since the item found is used at once.
        palette->FindItem("Palette1")->SetMarked(true);
        auto *iterations = new BMenu("Iterations");
        // Each label is also its message's code, "384" giving 384, so a label here must be a plain
        // number. None of them equals show_about.
        for (const char *label : {"2", "4", "8", "16", "32", "64", "128", "256", "384", "512"})
            iterations->AddItem(new BMenuItem(label, new BMessage(std::stoul(label))));
        bar->AddItem(iterations);
        iterations->SetRadioMode(true);
        iterations->FindItem("16")->SetMarked(true);
        auto *type = new BMenu("Fractal type");
        type->AddItem(new BMenuItem("Lyapunov Space", new BMessage(2049)));
        bar->AddItem(type);
        type->SetRadioMode(true);
        type->FindItem("Lyapunov Space")->SetMarked(true);
        AddChild(bar);
        // Where a person would click each title, for scripts that drive the demo.
        for (std::int32_t i = 0; i < bar->CountItems(); ++i) {
            // The frame is in the bar's coordinates, which are the window's too because the bar
            // sits at 0, 0.
            const BRect t = bar->TitleFrame(i);
            std::printf("title %s at %d %d\n", bar->ItemAt(i)->Label(),
                        static_cast<int>((t.left + t.right) / 2),
                        static_cast<int>((t.top + t.bottom) / 2));
        }
        // Output sent to a file or pipe is buffered in blocks, so without the flush a script
        // waiting for these lines would not see them yet.
        std::fflush(stdout);
        // The top is read back from the bar, so the backdrop starts just below it even if its
        // height is not the 15 asked for.
        AddChild(new backdrop(BRect(0, bar->Bounds().bottom + 1, Bounds().right, Bounds().bottom)));
        Show();
        Unlock();
    }

    void MessageReceived(BMessage *message) override {
        if (message->what == show_about) about();
    }

    // Closing this window ends the whole program: the posted message makes app.Run() return in
    // main. The other window classes here do not override this.
    bool QuitRequested() override {
        be_app->PostMessage(B_QUIT_REQUESTED);
        return true;
    }

    // Static because it uses nothing of the window: the menu reaches it through MessageReceived,
    // and main's delayed thread calls it with no window at hand.
    static void about() {
        auto *alert = new BAlert("Info",
                                 "Kestrova 0.10 for Linux.\nAn explorer of Lyapunov fractals: "
                                 "drag a square to zoom in, shift-click to zoom out.",
                                 "OK", nullptr, nullptr, B_WIDTH_FROM_WIDEST, B_INFO_ALERT);
        // Button 0 is "OK", the only one, as the other two labels are null.
        alert->SetShortcut(0, B_ESCAPE);
        alert->Go();
    }
};

// The control panel's window, laid out as the program lays it out.
void control_panel() {
    auto *w = new BWindow(BRect(500, 100, 700, 270), panel_title.c_str(), B_TITLED_WINDOW,
                          B_NOT_CLOSABLE);
    // Rows are 30 pixels apart, and each label's bottom edge is its bar's top edge. Values must
    // lie within the 0 to 200 given to the bars below.
    const struct {
        BRect bar;
        const std::string &name;
        BRect label;
        const char *text;
        float value;
    } rows[] = {
        {BRect(10, 50, 190, 64), morph_bar, BRect(10, 40, 190, 50), "Morph", 100},
        {BRect(10, 80, 190, 94), firstx_bar, BRect(10, 70, 190, 80), "First X", 40},
        {BRect(10, 110, 190, 124), contrast_bar, BRect(10, 100, 190, 110), "Contrast", 170},
    };
    for (const auto &r : rows) {
        // The null target means the bar scrolls no view; it only shows and keeps its value.
        auto *bar = new BScrollBar(r.bar, r.name.c_str(), nullptr, 0, 200, B_HORIZONTAL);
        bar->SetProportion(0.1f);
        bar->SetValue(r.value);
        w->AddChild(bar);
        w->AddChild(new BStringView(r.label, "hmm", r.text, B_FOLLOW_LEFT, B_WILL_DRAW));
    }
    w->AddChild(new BStringView(BRect(50, 10, 150, 40), "hmm", "", B_FOLLOW_LEFT, B_WILL_DRAW));
    // With no message given, ticking the box reports nothing.
    auto *box = new BCheckBox(BRect(10, 140, 190, 150), "buffered", "Buffered update", nullptr,
                              B_FOLLOW_LEFT, B_WILL_DRAW);
    box->SetValue(B_CONTROL_ON);
    w->AddChild(box);
    w->Show();
}

constexpr std::uint32_t rate_entered = 1, open_asked = 2, save_asked = 3;

// The length test comes first because size() - 4 would wrap round for a shorter name. It also
// turns down a bare ".png". Case counts: "a.png" passes, "a.PNG" does not.
bool is_png(const std::string &name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

// A text field, its buttons and the two panels. Each thing it hears is printed, one line each.
class files_window : public BWindow {
  public:
    // Both panels get this window as their target, so their answers arrive in MessageReceived
    // below. The folder is null when the command line names none.
    explicit files_window(const char *folder)
        : BWindow(BRect(60, 590, 359, 689), "Rate sequence", B_TITLED_WINDOW, B_NOT_RESIZABLE),
          open_(B_OPEN_PANEL, this, folder),
          save_(B_SAVE_PANEL, this, folder) {
        Lock();
        rate_ = new BTextControl(BRect(10, 12, 289, 32), "rate", "Sequence:", "AB",
                                 new BMessage(rate_entered));
        // The check judges the whole text, not the last key: "ABx" is refused for its x. Empty
        // text has no wrong letter, so it needs its own test or it would count as accepted.
        rate_->SetModificationCheck([](const std::string &text) {
            if (text.find_first_not_of("ABab") != std::string::npos) return edit_verdict::refuse;
            return text.empty() ? edit_verdict::invalid : edit_verdict::accept;
        });
        AddChild(rate_);
        AddChild(new BButton(BRect(10, 62, 89, 83), "open", "Open…", new BMessage(open_asked)));
        auto *save =
            new BButton(BRect(100, 62, 179, 83), "save", "Save…", new BMessage(save_asked));
        save->MakeDefault(true);
        AddChild(save);
        open_.SetFilter(is_png);
        save_.SetFilter(is_png);
        save_.SetSaveText("lyapunov.png");
        rate_->MakeFocus(true);
        Show();
        Unlock();
    }

    // Codes 1 to 3 come from this window's own controls, the rest from the panels or a drop.
    // Asking for a panel prints nothing; the line comes later, with the panel's own message.
    void MessageReceived(BMessage *message) override {
        switch (message->what) {
            case rate_entered:
                // The text is read from the field when the message is handled, not carried in the
                // message.
                std::printf("entered %s\n", rate_->Text().c_str());
                break;
            case open_asked:
                open_.Show();
                break;
            case save_asked:
                save_.Show();
                break;
            case B_REFS_RECEIVED:
                std::printf("open %s\n", message->path.c_str());
                break;
            case B_SAVE_REQUESTED:
                std::printf("save %s\n", message->path.c_str());
                break;
            // Both panels report here, so the line does not tell which one was cancelled.
            case B_CANCEL:
                std::printf("cancelled\n");
                break;
            case B_SIMPLE_DATA:
                std::printf("dropped %s\n", message->path.c_str());
                break;
            default:
                BWindow::MessageReceived(message);
                break;
        }
        std::fflush(stdout);
    }

  private:
    BTextControl *rate_;
    // Held by value, so the panels are built and destroyed with the window they report to.
    BFilePanel open_;
    BFilePanel save_;
};

constexpr std::uint32_t stops_edited = 4, colour_picked = 5;

// A gradient strip and a picker that edits its selected stop, as the program's Colours window
// uses them. The demo's gradient mixes the stops' bytes straight, which is enough to look at.
// Each message is printed, one line each.
class colours_window : public BWindow {
  public:
    colours_window()
        : BWindow(BRect(480, 300, 799, 469), "Colours", B_TITLED_WINDOW, B_NOT_RESIZABLE) {
        Lock();
        strip_ = new BGradientStrip(BRect(10, 10, 309, 39), "order", new BMessage(stops_edited));
        strip_->SetStops(
            {{0.0, {255, 221, 0, 255}}, {0.35, {230, 90, 20, 255}}, {1.0, {10, 20, 120, 255}}});
        // Selected before the picker is made, so that the picker's first value below, stop 0's
        // colour, belongs to the selected stop.
        strip_->Select(0);
        AddChild(strip_);
        picker_ = new BColourPicker(BRect(10, 52, 309, 52 + BColourPicker::preferred_height),
                                    "order colour", new BMessage(colour_picked));
        picker_->SetValue(strip_->Stops()[0].colour);
        AddChild(picker_);
        // Needs the strip's stops and frame, both set by now, and runs before Show() so the row
        // has its colours from the start.
        fill_row();
        // Where a person would double-click the row, and click the hex field, for the test.
        const BRect row = strip_->RowFrame();
        // 0.75 falls between the stops at 0.35 and 1.0, so a stop added there becomes index 2, as
        // the test expects. The point is converted because the strip measures from its own corner,
        // while the script clicks in window coordinates.
        const BPoint at = strip_->ConvertToWindow(
            BPoint(strip_->ColumnOf(0.75), std::floor((row.top + row.bottom) / 2)));
        std::printf("strip row at %d %d\n", static_cast<int>(at.x), static_cast<int>(at.y));
        const BRect hex = picker_->HexField()->TextRect();
        // Two pixels in from the right edge, so the click still lands inside the text area.
        const BPoint field = picker_->HexField()->ConvertToWindow(
            BPoint(hex.right - 2, std::floor((hex.top + hex.bottom) / 2)));
        std::printf("hex field at %d %d\n", static_cast<int>(field.x), static_cast<int>(field.y));
        std::fflush(stdout);
        Show();
        Unlock();
    }

    void MessageReceived(BMessage *message) override {
        // Read once for both kinds of message; a message without the field counts as not final.
        const bool final = message->FindBool("final").value_or(false);
        switch (message->what) {
            case stops_edited: {
                const std::vector<platform::gradient_stop> stops =
                    BGradientStrip::StopsIn(*message).value_or(strip_->Stops());
                // A message without a selection gives -1, which leaves the picker as it is. Any
                // other value indexes the stops taken from the same message.
                const std::int32_t selected =
                    message->FindInt32(BGradientStrip::selected_field).value_or(-1);
                if (selected >= 0)
                    picker_->SetValue(stops[static_cast<std::size_t>(selected)].colour);
                // This draws from the strip's own stops, not from the list read out of the
                // message.
                fill_row();
                std::printf("stops %zu selected %d%s\n", stops.size(), selected,
                            final ? " final" : "");
                break;
            }
            case colour_picked: {
                const rgb_color colour =
                    message->FindColor(BColourPicker::colour_field).value_or(rgb_color{});
                std::vector<platform::gradient_stop> stops = strip_->Stops();
                const std::int32_t selected = strip_->Selected();
                // With no stop selected the colour is still printed, but the gradient stays as it
                // was.
                if (selected >= 0) {
                    stops[static_cast<std::size_t>(selected)].colour = colour;
                    strip_->SetStops(stops);
                    fill_row();
                }
                std::printf("colour %s%s\n", platform::hex_colour(colour).c_str(),
                            final ? " final" : "");
                break;
            }
            default:
                BWindow::MessageReceived(message);
                break;
        }
        std::fflush(stdout);
    }

  private:
    // The row: one sample per column, mixed between the stops around it.
    void fill_row() {
        const std::vector<platform::gradient_stop> stops = strip_->Stops();
        // IntegerWidth() is right minus left, one less than the number of columns: a width of 299
        // means 300 columns.
        const int columns = strip_->RowFrame().IntegerWidth() + 1;
        std::vector<rgb_color> row;
        for (int x = 0; x < columns; ++x) {
            // Runs from exactly 0 in the first column to exactly 1 in the last, which takes at
            // least two columns.
            const double t = static_cast<double>(x) / (columns - 1);
            // Finds the last stop before t, so the stops must be in order of position and there
            // must be at least one. With stops at 0, 0.35 and 1, t = 0.5 stops at index 1. A t
            // equal to a stop's position stays on its left side, where the mix reaches that stop's
            // colour in full.
            std::size_t i = 0;
            while (i + 1 < stops.size() && stops[i + 1].position < t) ++i;
            const platform::gradient_stop &a = stops[i];
            // Past the last stop b is the same stop as a, so the span is 0 and the last colour
            // carries on.
            const platform::gradient_stop &b = stops[std::min(i + 1, stops.size() - 1)];
            const double span = b.position - a.position;
            // The span test avoids dividing by zero, and the clamp gives the first stop's colour
            // to columns before it. For t = 0.5 between 0.35 and 1, f is 0.15 / 0.65, about 0.23,
            // and red goes from 230 towards 10, giving 179.
            const double f = span > 0 ? std::clamp((t - a.position) / span, 0.0, 1.0) : 0.0;
            // The bytes are widened to int before subtracting, so q - p may be negative. With f
            // within 0 to 1 the result lies between p and q and fits a byte.
            const auto mix = [f](std::uint8_t p, std::uint8_t q) {
                return static_cast<std::uint8_t>(std::lround(p + (q - p) * f));
            };
            row.push_back({mix(a.colour.red, b.colour.red), mix(a.colour.green, b.colour.green),
                           mix(a.colour.blue, b.colour.blue), 255});
        }
        strip_->SetColours(row);
    }

    BGradientStrip *strip_;
    BColourPicker *picker_;
};

}  // namespace

// With --about-after MS the alert opens that many milliseconds after start, from a thread of its
// own, so that a script can first open a menu. With --folder DIR the panels start in DIR.
int main(int argc, char **argv) {
    // Must exist before any window is made, and be_app, which QuitRequested posts to, refers to
    // it.
    BApplication app("application/x-vnd.Kestrova-controls-demo");
    const char *folder = nullptr;
    // Stopping one short of the end ensures that a value follows the option. If it is given twice,
    // the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--folder") == 0) folder = argv[i + 1];
    // No pointer is kept: in the Be API a window deletes itself when it quits.
    new demo_window;
    control_panel();
    new files_window(folder);
    new colours_window;
    std::thread about;
    // Unlike --folder, this option is recognised only as the first argument.
    if (argc > 2 && std::strcmp(argv[1], "--about-after") == 0) {
        // snooze() takes microseconds: 1500 on the command line becomes 1500000. Text that is not
        // a number gives 0, so the alert opens at once.
        const bigtime_t delay = std::atoll(argv[2]) * 1000;
        about = std::thread([delay] {
            snooze(delay);
            demo_window::about();
        });
    }
    app.Run();
    // The thread exists only if the option was given. Destroying a std::thread that is still
    // joinable would terminate the program, so it is joined before main returns.
    if (about.joinable()) about.join();
    return 0;
}
