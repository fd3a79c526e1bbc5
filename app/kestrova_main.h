// The program's start: application, main window, message loop.
#pragma once

// Runs the whole program with the command line's arguments (--size, --help, --version, an
// IMAGE) and returns 0 once the application has quit; bad arguments get one line on standard
// error and 2.
int kestrova_main(int argc, char **argv);
