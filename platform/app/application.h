// BApplication: the program's looper on the main thread, which also runs the display.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/app/looper.h"

class BWindow;

namespace platform {
struct application_state;
}

class BApplication : public BLooper {
  public:
    // Exactly one application exists at a time; be_app points at it.
    explicit BApplication(const char *signature);
    ~BApplication() override;

    // Runs the application's loop and the display backend on the calling thread. Returns once the
    // application has quit: a B_QUIT_REQUESTED that QuitRequested accepted asks every window to
    // quit, and Run returns when every window's thread has ended.
    thread_id Run() override;
    void Quit() override;
    // Called by Run() on its thread once the display is open and before any message is handled:
    // the place to make the first windows, which can then see the screen (BScreen). Does
    // nothing by default.
    virtual void ReadyToRun();

    bool QuitRequested() override;
    void DispatchMessage(BMessage *message) override;

    const char *Signature() const;

    // The windows alive now, in the order they were created.
    std::int32_t CountWindows() const;
    BWindow *WindowAt(std::int32_t index) const;

  private:
    std::unique_ptr<platform::application_state> application_;
};

extern BApplication *be_app;
