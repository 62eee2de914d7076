#pragma once

// The visual the clock's windows are made with. The display's default visual is kept wherever
// it is a 24- or 32-bit TrueColor visual of 8 bits per channel, the kind that the graphics
// surface and SDL's window surface draw into. Elsewhere (a display of depth 16 or 30) a visual
// of that kind that the display also offers is taken; a window of it needs a colormap of its
// own. A display that offers none keeps its default visual.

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

// TrueColor of depth 24 or 32 with one whole byte for each of red, green and blue.
bool is_rgb8_true_color(const VisualTraits& visual);

// Nothing when the default visual is to be kept; otherwise the first offered visual of that
// kind, one of depth 24 before one of depth 32.
std::optional<VisualTraits> choose_window_visual(const VisualTraits& default_visual,
                                                 std::span<const VisualTraits> offered);

// The choice for the default screen of this display.
std::optional<VisualTraits> window_visual(Display* display);

}  // namespace vantorell
