#pragma once

// The program's modes: full screen, settings dialog, preview inside a host's window, and a
// clock file shown full screen.

#include <optional>
#include <span>
#include <string>

#include "app.h"
#include "event_loop.h"

namespace vantorell {

// How a run ended: its exit status, with the event loop and the App it ran, if any. The
// clock's workers are never joined and may still be inside its GPU device, which reaches
// the X connection under the window's surface, so the program ends its process with both
// in place. A caller that lets them go releases the App first, then the loop and with it
// the connection.
struct ProgramEnd {
    int status = 0;
    std::optional<EventLoop> loop;
    std::optional<App> app;
};

// Runs the mode that the arguments after the program's name choose and gives the exit
// status: 0 whenever the event loop ends normally and after the settings dialog, 1 when
// preview mode lacks its handle or the loop cannot be made or fails, for a clock file of a
// type that is not supported, and when an exception reaches it (those with "Error: " and the
// error on standard error).
// The logger must be installed first.
ProgramEnd run_program(std::span<const std::string> arguments);

// Settings mode alone: the dialog over the stored settings, and the save of what it gives.
void run_settings_mode();

}  // namespace vantorell
