/*
 * Asks SDL for the window's native handles and returns its X11 display and window id, or an error.
 */
#include "sdl_x11_handles.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <fmt/format.h>

namespace vantorell {

Result<X11Handles> x11_handles(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL fills info only after its version field holds the compiled SDL version.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
        return make_error(fmt::format("the window has no native handles: {}", SDL_GetError()));
    }
    if (info.subsystem != SDL_SYSWM_X11) return make_error("the window is not an X11 window");
    return X11Handles{info.info.x11.display, static_cast<unsigned long>(info.info.x11.window)};
}

}  // namespace vantorell
