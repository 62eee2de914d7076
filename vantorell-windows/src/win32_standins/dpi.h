#pragma once

// A stand-in for SetProcessDPIAware. X11 windows and SDL's sizes are in physical pixels
// already, so the process is DPI aware from the start; the call only says so.

#include "win32_standins/win32_types.h"

namespace vantorell::win32 {

BOOL set_process_dpi_aware();

}  // namespace vantorell::win32
