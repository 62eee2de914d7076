#pragma once

// The visual the clock's windows are made with. A window keeps the visual it would get
// anyway (a child its parent's, SDL's windows one of the default visual's depth) wherever
// that has 8 bits for each of red, green and blue at depth 24 or 32, which the graphics
// surface and SDL's window surface draw into. Elsewhere (a display of depth 16 or 30) a
// TrueColor visual of that kind that the display also offers is taken; a window of it needs a
// colormap of its own. A display that offers none keeps what it had.

#include <optional>
#include <span>

typedef struct _XDisplay Display;

namespace vantorell {

struct VisualTraits {
    unsigned long id = 0;
    int visual_class = 0;  // Xlib's TrueColor, DirectColor, PseudoColor, ...
    int depth = 0;
    unsigned long red_mask = 0;
    unsigned long green_mask = 0;
    unsigned long blue_mask = 0;
    void* visual = nullptr;  // the Xlib Visual*, when read from a display
};

// Depth 24 or 32 with one whole byte for each of red, green and blue, TrueColor or (as SDL
// takes where it can) DirectColor.
bool has_rgb8_channels(const VisualTraits& visual);

// Nothing when the window is to keep the visual it would get (`inherited`); otherwise the
// first offered TrueColor visual with such channels, one of depth 24 before one of depth 32.
std::optional<VisualTraits> choose_window_visual(const VisualTraits& inherited,
                                                 std::span<const VisualTraits> offered);

// The choice on this display's default screen, for a window that would get the visual of
// this id; nothing for an id the screen does not have.
std::optional<VisualTraits> window_visual(Display* display, unsigned long inherited);

}  // namespace vantorell
