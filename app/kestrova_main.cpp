// The program's start: the command line, the application, the main window, the message loop.
#include "app/kestrova_main.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_options.h"
#include "platform/app/application.h"
#include "platform/app/message.h"
#include "platform/kernel/os.h"
#include "view/render_globals.h"

int kestrova_main(int argc, char **argv) {
    const program_options options = parse_program_options(
        argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{});
    if (!options.error.empty()) {
        std::fprintf(stderr, "kestrova: %s (see --help)\n", options.error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(program_usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kestrova %s\n", KESTROVA_VERSION);
        return 0;
    }
    image_width = options.width;
    image_height = options.height;
    size_x = image_width;
    size_y = image_height;

    // This thread becomes the application's loop and the display; a refused raise is harmless.
    set_thread_priority(find_thread(nullptr), B_DISPLAY_PRIORITY);
    BApplication *app = new BApplication("application/x-vnd.Be-KSTV");
    // The window shows itself; the platform deletes it when it quits.
    TMainWindow *window = new TMainWindow(BRect(100, 100, 288, 288), "Kestrova 0.10",
                                          B_TITLED_WINDOW, B_WILL_ACCEPT_FIRST_CLICK);
    if (!options.image.empty()) {
        // As an image chosen in the open panel: an alert says why one that holds no view fails.
        BMessage open(B_REFS_RECEIVED);
        open.path = options.image;
        window->PostMessage(&open);
    }
    app->Run();
    delete app;
    return 0;
}
