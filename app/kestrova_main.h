// The program's start: application, main window, message loop.
#pragma once

// Runs the whole program and returns 0 once the application has quit. The arguments are ignored.
int kestrova_main(int argc, char **argv);
