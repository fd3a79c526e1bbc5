// The program's start: the command line, the application, the main window, the message loop.
#include "app/kestrova_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/program_options.h"
#include "app/stop_signals.h"
#include "platform/app/application.h"
#include "platform/app/message.h"
#include "platform/kernel/os.h"
#include "tools/quoting.h"
#include "view/render_globals.h"

namespace {

constexpr int bad_arguments = 2;

// Why IMAGE cannot be read, or nothing when it can. A missing or unreadable file is a bad
// argument, refused before a window opens, as kestrova-render refuses its --from IMAGE; one
// that is read but holds no view gets the alert the open panel's choice would.
std::string unreadable(const std::string &image) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(image.c_str(), "rb"),
                                                              &std::fclose);
    // A folder opens, and fails at its first read.
    if (in && (std::fgetc(in.get()) != EOF || !std::ferror(in.get()))) return {};
    return "cannot read " + quoted(image, quoted_name_limit) + ": " + std::strerror(errno);
}

// Makes the main window once the display is open, so that it can fit the screen.
class kestrova_application : public BApplication {
  public:
    kestrova_application(std::string image, bool fit)
        : BApplication("application/x-vnd.Be-KSTV"), image_(std::move(image)), fit_(fit) {}

    void ReadyToRun() override {
        // The window shows itself; the platform deletes it when it quits.
        TMainWindow *window = new TMainWindow(BRect(100, 100, 288, 288), "Kestrova 0.10",
                                              B_TITLED_WINDOW, B_WILL_ACCEPT_FIRST_CLICK);
        if (fit_) {
            window->Lock();
            window->set_fit(true);
            window->Unlock();
        }
        if (!image_.empty()) {
            // As an image chosen in the open panel: an alert says why one that holds no view
            // fails.
            BMessage open(B_REFS_RECEIVED);
            open.path = image_;
            window->PostMessage(&open);
        }
    }

  private:
    std::string image_;
    bool fit_;
};

int refuse(const std::string &error) {
    std::fprintf(stderr, "kestrova: %s (see --help)\n", error.c_str());
    return bad_arguments;
}

}  // namespace

int kestrova_main(int argc, char **argv) {
    const program_options options = parse_program_options(
        argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{});
    if (!options.error.empty()) return refuse(options.error);
    if (options.help) {
        std::fputs(program_usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kestrova %s\n", KESTROVA_VERSION);
        return 0;
    }
    if (!options.image.empty()) {
        const std::string error = unreadable(options.image);
        if (!error.empty()) return refuse(error);
    }
    image_width = options.width;
    image_height = options.height;
    size_x = image_width;
    size_y = image_height;

    // This thread becomes the application's loop and the display; a refused raise is harmless.
    set_thread_priority(find_thread(nullptr), B_DISPLAY_PRIORITY);
    BApplication *app = new kestrova_application(options.image, options.fit);
    {
        // A stop signal quits as closing the main window does; the program's result is the same.
        const stop_signals signals([] { be_app->PostMessage(B_QUIT_REQUESTED); });
        app->Run();
    }
    delete app;
    return 0;
}
