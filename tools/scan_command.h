// kestrova-render --scan and --scan-merge: the candidates ranked into a CSV table and the best of
// them on a contact sheet.
#pragma once

#include "tools/render_options.h"
#include "tools/scan.h"

// The options of the command a table gives for an entry of a scan with options `scan`: its view
// at 1024 pixels on the longer side, on 16 threads (a command the same from every machine).
render_options entry_command_options(const render_options &scan, const scan_entry &entry);

// Runs --scan or --scan-merge as the options say, reporting on standard error; returns the exit
// status: 0, 1 an output that cannot be written, 2 a bad list or table.
int run_scan_command(const render_options &options);
