// The screensaver program.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "log/logger.h"
#include "program_entry.h"
#include "win32_standins/console.h"

int main(int argc, char** argv) {
    // Started from a console, standard error then reaches it; the answer does not matter.
    (void)vantorell::win32::attach_console(vantorell::win32::ATTACH_PARENT_PROCESS);
    vantorell::log::install_from_environment();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vantorell::ProgramEnd end = vantorell::run_program(arguments);
    // Workers that were never joined may still be inside the GPU device, whose deferred work
    // reaches the window's surface and the X connection under it: the process ends here with
    // the run's App and event loop in place, and without static destructors. Log lines are
    // written unbuffered; the standard streams are flushed by hand.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(end.status);
}
