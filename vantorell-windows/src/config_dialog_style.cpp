#include "config_dialog_style.h"

namespace vantorell {

namespace {

// The font of every control; the size rules only inside the settings window, so that the
// message box and the colour chooser keep the theme's own sizes.
constexpr const char* kCss = R"css(
* {
    font-family: "Segoe UI";
    font-size: 12px;
    font-weight: normal;
}
window.vantorell-settings label {
    min-height: 0;
    padding: 0;
}
window.vantorell-settings entry {
    min-height: 0;
    min-width: 0;
    padding: 0 4px;
}
window.vantorell-settings button {
    min-height: 0;
    min-width: 0;
    padding: 0 4px;
}
window.vantorell-settings checkbutton {
    min-height: 0;
    padding: 0;
}
window.vantorell-settings check {
    min-width: 13px;
    min-height: 13px;
    margin: 0 4px 0 0;
}
window.vantorell-settings combobox button {
    min-height: 0;
    padding: 0 4px;
}
)css";

}  // namespace

DialogStyle::~DialogStyle() {
    if (provider_ != nullptr) {
        gtk_style_context_remove_provider_for_screen(screen_, GTK_STYLE_PROVIDER(provider_));
        g_object_unref(provider_);
    }
}

void DialogStyle::install() {
    if (provider_ != nullptr) return;
    screen_ = gdk_screen_get_default();
    if (screen_ == nullptr) return;
    provider_ = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider_, kCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen_, GTK_STYLE_PROVIDER(provider_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace vantorell
