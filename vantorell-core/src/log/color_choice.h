#pragma once

#include "log/environment.h"

namespace vantorell::log {

// Where the log lines go, as far as colour is concerned.
struct OutputTraits {
    bool is_terminal = false;
    bool is_file = false;  // the log file of VANTORELL_LOG_FILE
};

// Whether lines get colour codes: VANTORELL_LOG_STYLE "always" or "never", otherwise the
// usual conventions: never into the log file; NO_COLOR (non-empty) turns colour off,
// CLICOLOR_FORCE (non-empty, not "0") on, CLICOLOR "0" off; else colour on a terminal whose
// TERM is set and not "dumb", or on any terminal when CLICOLOR asks for it.
bool use_color(const Environment& env, OutputTraits output);

}  // namespace vantorell::log
