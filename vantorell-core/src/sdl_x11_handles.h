#pragma once

// The X11 connection and window behind an SDL window.

#include "result.h"

struct SDL_Window;
typedef struct _XDisplay Display;

namespace vantorell {

struct X11Handles {
    Display* display = nullptr;
    unsigned long window = 0;
};

// Fails when SDL has no native handles for the window or it is not an X11 window.
Result<X11Handles> x11_handles(SDL_Window* window);

}  // namespace vantorell
