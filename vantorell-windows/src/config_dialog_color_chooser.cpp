/*
 * Runs the toolkit's modal colour chooser and converts between its floating-point colours and the
 * 8-bit Rgb. Before the chooser opens, choose puts this object's own custom colour list into the
 * chooser's settings store and seeds the dialog with the last confirmed colour. After it closes,
 * choose reads the list back into the object and empties the store. The custom colours therefore
 * carry from one opening to the next only inside this object.
 */
#include "config_dialog_color_chooser.h"

#include <algorithm>
#include <cmath>

namespace vantorell {

namespace {

// Clamps to 0..1 before scaling, so out-of-range input saturates: 0.5 gives 127.5, which rounds to
// 128; 1.2 gives 255; -0.1 gives 0.
std::uint8_t channel(double value) {
    const double scaled = std::round(std::clamp(value, 0.0, 1.0) * 255.0);
    return static_cast<std::uint8_t>(scaled);
}

// The toolkit's chooser keeps its custom colours in the settings store under this schema;
// the dialog swaps its own list in before the chooser opens and takes it back afterwards,
// and the store is the in-memory one, so nothing outlives the dialog.
constexpr const char* kChooserSchema = "org.gtk.Settings.ColorChooser";

// The schema is looked up first, recursively through the sources, because g_settings_new aborts on
// a schema that is not installed. A null return means no custom colours are swapped at all. The
// caller owns the returned reference.
GSettings* chooser_settings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kChooserSchema, TRUE);
    if (schema == nullptr) return nullptr;
    g_settings_schema_unref(schema);
    return g_settings_new(kChooserSchema);
}

// Besides the list, the stored selection is set to opaque black with its flag off, both when
// loading and when emptying the store.
void put_custom_colors(GSettings* settings, const std::vector<GdkRGBA>& colors) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(dddd)"));
    for (const GdkRGBA& c : colors) {
        g_variant_builder_add(&builder, "(dddd)", c.red, c.green, c.blue, c.alpha);
    }
    g_settings_set_value(settings, "custom-colors", g_variant_builder_end(&builder));
    g_settings_set(settings, "selected-color", "(bdddd)", FALSE, 0.0, 0.0, 0.0, 1.0);
}

// Entries come back in stored order. The variant from the store is owned here and released after
// the walk.
std::vector<GdkRGBA> take_custom_colors(GSettings* settings) {
    std::vector<GdkRGBA> colors;
    GVariant* value = g_settings_get_value(settings, "custom-colors");
    GVariantIter iter;
    g_variant_iter_init(&iter, value);
    GdkRGBA c{};
    while (g_variant_iter_next(&iter, "(dddd)", &c.red, &c.green, &c.blue, &c.alpha)) {
        colors.push_back(c);
    }
    g_variant_unref(value);
    return colors;
}

}  // namespace

Rgb rgb_from_gdk(const GdkRGBA& color) {
    return Rgb{channel(color.red), channel(color.green), channel(color.blue)};
}

GdkRGBA gdk_from_rgb(Rgb color) {
    return GdkRGBA{color.r / 255.0, color.g / 255.0, color.b / 255.0, 1.0};
}

// When the store is unavailable the chooser still runs, and custom_ is left as it was.
std::optional<Rgb> ColorChooser::choose(GtkWindow* owner) {
    GSettings* settings = chooser_settings();
    if (settings != nullptr) put_custom_colors(settings, custom_);

    GtkWidget* dialog = gtk_color_chooser_dialog_new("Color", owner);
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
    const GdkRGBA initial = gdk_from_rgb(color_);
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &initial);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);

    // Blocks in a nested loop until a response. Only OK updates color_; Cancel or the close box
    // leaves it unchanged and gives nothing.
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    std::optional<Rgb> chosen;
    if (response == GTK_RESPONSE_OK) {
        GdkRGBA picked{};
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &picked);
        chosen = rgb_from_gdk(picked);
        color_ = *chosen;
    }
    gtk_widget_destroy(dialog);

    // Done after the dialog is destroyed, so the list is read back including any colours added
    // during this opening.
    if (settings != nullptr) {
        custom_ = take_custom_colors(settings);
        put_custom_colors(settings, {});
        g_object_unref(settings);
    }
    return chosen;
}

}  // namespace vantorell
