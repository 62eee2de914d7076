#pragma once

// The look of the settings dialog for as long as it is open: "Segoe UI" at 12 pixels as
// every control's font, and no theme minimum sizes or paddings that would push the controls
// off the sizes the layout gives them.

#include <gtk/gtk.h>

namespace vantorell {

class DialogStyle {
public:
    DialogStyle() = default;
    ~DialogStyle();
    DialogStyle(const DialogStyle&) = delete;
    DialogStyle& operator=(const DialogStyle&) = delete;

    // Puts the style on the default screen; the toolkit must be initialised.
    void install();

private:
    GtkCssProvider* provider_ = nullptr;
    GdkScreen* screen_ = nullptr;
};

}  // namespace vantorell
