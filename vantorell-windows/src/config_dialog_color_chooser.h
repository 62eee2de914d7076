#pragma once

// The settings dialog's one colour chooser, whichever row opens it. It opens with the colour
// last confirmed in it (black at first), and its custom colours live only as long as it does.

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "settings/rgb.h"

namespace vantorell {

// A toolkit colour with each channel rounded to 8 bits.
Rgb rgb_from_gdk(const GdkRGBA& color);
GdkRGBA gdk_from_rgb(Rgb color);

class ColorChooser {
public:
    // Runs the modal chooser over `owner`; the confirmed colour, or nothing when cancelled.
    std::optional<Rgb> choose(GtkWindow* owner);

    Rgb color() const { return color_; }
    const std::vector<GdkRGBA>& custom_colors() const { return custom_; }

private:
    Rgb color_{};
    std::vector<GdkRGBA> custom_;
};

}  // namespace vantorell
