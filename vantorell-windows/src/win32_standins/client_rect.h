#pragma once

// A stand-in for GetClientRect over Xlib: the window's inner size, read on a connection of
// its own inside an error trap, so that a window id that names no window fails instead of
// ending the process.

#include "win32_standins/win32_types.h"

namespace vantorell::win32 {

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// Zero without a display, for window 0, for an id that is no window, or a null rect.
BOOL get_client_rect(HWND window, RECT* rect);

}  // namespace vantorell::win32
