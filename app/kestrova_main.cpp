// The program's start: application, main window, message loop.
#include "app/kestrova_main.h"

#include "app/main_window.h"
#include "platform/app/application.h"
#include "platform/kernel/os.h"

int kestrova_main(int, char **) {
    // This thread becomes the application's loop and the display; a refused raise is harmless.
    set_thread_priority(find_thread(nullptr), B_DISPLAY_PRIORITY);
    BApplication *app = new BApplication("application/x-vnd.Be-KSTV");
    // The window shows itself; the platform deletes it when it quits.
    new TMainWindow(BRect(100, 100, 288, 288), "Kestrova 0.10", B_TITLED_WINDOW,
                    B_WILL_ACCEPT_FIRST_CLICK);
    app->Run();
    delete app;
    return 0;
}
