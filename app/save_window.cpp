// The saving window: the progress box, read from the save at each pulse, and Cancel.
#include "app/save_window.h"

#include <cmath>

#include "app/background_save.h"
#include "app/save_progress.h"
#include "platform/app/message.h"
#include "platform/controls/button.h"
#include "platform/controls/look.h"

namespace {

namespace look = platform::look;

// Shows a progress box and a Cancel button in a window of its own while a save runs. At each pulse
// rows_view passes the shared counts to the box. Cancel and the close button only post the cancel
// message with the save's serial number to the target; the window stays until close() is called,
// which sets closing_ so that QuitRequested no longer refuses.
constexpr float window_width = 260.0f;
constexpr float margin = 10.0f;
// Keep it equal to box_height in save_progress.cpp: the box centres itself in a frame of this
// height, and the window's height is summed from it.
constexpr float box_height = 46.0f;  // save_progress's own
// Ten times a second, so that the bar moves smoothly.
constexpr bigtime_t pulse_rate = 100000;

}  // namespace

// The window's background, which carries the pulse to the progress box.
class save_window::rows_view : public BView {
  public:
    rows_view(BRect frame, save_progress *box, std::shared_ptr<const save_rows> rows)
        : BView(frame, "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED),
          box_(box),
          rows_(std::move(rows)) {
        look::prepare(*this);
    }

    // A pulse that finds the same whole percentage costs no redraw.
    void Pulse() override { box_->set_rows(rows_->done, rows_->rows); }

  private:
    // The box belongs to the view tree, as a child of this view; this pointer does not own it.
    save_progress *box_;
    // Shared, so that the counts outlive the last pulse even if the save lets go of them first.
    std::shared_ptr<const save_rows> rows_;
};

save_window::save_window(BRect over, const std::string &path, std::shared_ptr<const save_rows> rows,
                         BLooper &target, std::uint32_t cancel, std::int32_t serial)
    : BWindow(BRect(0, 0, window_width - 1.0f, 0), "Saving", B_TITLED_WINDOW,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
      rows_(std::move(rows)),
      target_(target),
      cancel_(cancel),
      serial_(serial) {
    auto *message = new BMessage(cancel_);
    message->AddInt32("save", serial_);
    auto *button = new BButton(BRect(0, 0, 0, 0), "cancel", "Cancel", message);
    // Without a target of its own the button would send its message to this window.
    button->SetTarget(&target_);
    const float button_height = look::line_height(*button) + 10.0f;
    const float height = margin + box_height + margin + button_height + margin;
    // The window starts with no height, so it is resized before Bounds() is read to place the
    // views.
    ResizeTo(window_width - 1.0f, height - 1.0f);
    const BRect b = Bounds();
    auto *box = new save_progress(
        BRect(margin, margin, b.right - margin, margin + box_height - 1.0f), path);
    auto *background = new rows_view(b, box, rows_);
    const float w = button->PreferredWidth();
    // With the right edge at 259 and a button 60 wide, it runs from 190 to 249, which leaves the
    // margin of 10.
    button->MoveTo(BPoint(b.right - margin - w + 1.0f, b.bottom - margin - button_height + 1.0f));
    button->ResizeTo(w - 1.0f, button_height - 1.0f);
    button->MakeDefault(true);
    background->AddChild(box);
    background->AddChild(button);
    AddChild(background);
    // Shows the present count without waiting for the first pulse.
    box->set_rows(rows_->done, rows_->rows);
    MoveTo(BPoint(std::floor(over.left + (over.Width() - b.Width()) / 2.0f),
                  std::floor(over.top + (over.Height() - b.Height()) / 2.0f)));
    SetPulseRate(pulse_rate);
}

void save_window::close() {
    closing_ = true;
    // Quit needs the window locked and deletes it, so no member may be used afterwards.
    Lock();
    Quit();
}

bool save_window::QuitRequested() {
    if (closing_) return true;
    // The save ends first: its owner closes the window once it has stopped it.
    BMessage message(cancel_);
    // The same code and field as in the button's message, so the target can handle both alike.
    message.AddInt32("save", serial_);
    target_.PostMessage(&message);
    return false;
}
