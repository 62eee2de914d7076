#pragma once

// The program's modes: full screen, settings dialog, preview inside a host's window, and a
// clock file shown full screen.

#include <span>
#include <string>

namespace vantorell {

// Runs the mode that the arguments after the program's name choose and gives the exit
// status: 0 whenever the event loop ends normally and after the settings dialog, 1 when
// preview mode lacks its handle or the loop cannot be made or fails, and for a clock file
// of a type that is not supported (those with "Error: " and the error on standard error).
// The logger must be installed first.
int run_program(std::span<const std::string> arguments);

// Settings mode alone: the dialog over the stored settings, and the save of what it gives.
void run_settings_mode();

}  // namespace vantorell
