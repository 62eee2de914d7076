#pragma once

// The settings dialog: one row per setting of a clock's schema, a footer with the version,
// the notice line, OK and Cancel. It checks the entries on OK and runs its own loop on the
// calling thread.

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config_dialog_color_chooser.h"
#include "config_dialog_style.h"
#include "result.h"
#include "settings/settings_map.h"

namespace vantorell {

// A Boolean setting.
struct CheckBoxRow {
    GtkWidget* check_box = nullptr;
    std::string key;
};

// A Color setting: "{label}:", the colour text, "Choose..." and "Default".
struct ColorRow {
    GtkWidget* label = nullptr;
    GtkWidget* input = nullptr;
    GtkWidget* choose_button = nullptr;
    GtkWidget* default_button = nullptr;
    std::string key;
    Rgb default_color;
};

// A TimeFormat setting: "{label}:" and a list of "As in the system", "12-hour", "24-hour".
struct TimeFormatRow {
    GtkWidget* label = nullptr;
    GtkWidget* list = nullptr;
    std::string key;
};

// A Number setting: "{label} ({min} to {max}):" and the number text.
struct NumberRow {
    GtkWidget* label = nullptr;
    GtkWidget* input = nullptr;
    std::string key;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};

// One open dialog. It owns the window and every control in it; the window's handlers point
// back at it and are disconnected before anything is taken apart.
class ConfigDialog {
public:
    // Initialises the toolkit, builds the window with its rows, shows it and gives it the
    // first focus. The caller then runs it, or (tests) drives its controls directly.
    static Result<std::unique_ptr<ConfigDialog>> create(std::string_view clock_name,
                                                        std::string_view version,
                                                        std::string_view notice,
                                                        SettingsSchema schema,
                                                        const SettingsMap& settings);
    ~ConfigDialog();
    ConfigDialog(const ConfigDialog&) = delete;
    ConfigDialog& operator=(const ConfigDialog&) = delete;

    // Runs the loop until OK with valid entries, Cancel, Escape or the close box; gives the
    // accepted map, or nothing.
    std::optional<SettingsMap> run();

    // Whether the loop has been told to end, and what an accept left behind.
    bool ended() const { return ended_; }
    const std::optional<SettingsMap>& result() const { return result_; }

    GtkWidget* window() const { return window_; }
    GtkWidget* layout() const { return layout_; }
    const std::vector<CheckBoxRow>& check_box_rows() const { return check_boxes_; }
    const std::vector<ColorRow>& color_rows() const { return colors_; }
    const std::vector<TimeFormatRow>& time_format_rows() const { return time_formats_; }
    const std::vector<NumberRow>& number_rows() const { return numbers_; }
    GtkWidget* ok_button() const { return ok_; }
    GtkWidget* cancel_button() const { return cancel_; }
    GtkWidget* version_label() const { return version_label_; }
    GtkWidget* notice_label() const { return notice_label_; }
    // "This clock has no settings.", only for an empty schema.
    GtkWidget* empty_label() const { return empty_label_; }
    // Tab and Shift+Tab walk these, in the order they were made.
    const std::vector<GtkWidget*>& tab_stops() const { return tab_stops_; }
    ColorChooser& color_chooser() { return chooser_; }

private:
    enum class Event { Ok, Cancel, Click, Close };

    ConfigDialog() = default;
    void build(std::string_view clock_name, std::string_view version, std::string_view notice,
               SettingsSchema schema, const SettingsMap& settings);
    GtkWidget* add_label(std::string_view text, int x, int y, int width, int height);
    GtkWidget* add_input(std::string_view text, int x, int y, int width, int height);
    GtkWidget* add_button(std::string_view text, int x, int y, int width, int height);
    void place(GtkWidget* widget, int x, int y, int width, int height);
    void set_first_focus();

    void on_dialog_event(Event event, GtkWidget* source);
    bool on_key(const GdkEventKey& key);
    void move_focus(bool forward);
    void accept_dialog();
    void collect_checkbox_values(SettingsMap& result) const;
    void collect_time_format_values(SettingsMap& result) const;
    void show_error(GtkWidget* caption_label, std::string_view message, GtkWidget* input);
    void end();
    // Runs a signal handler's work. No exception may go back through GTK's frames: one ends
    // the dialog unsaved, as Cancel does, after its error is logged.
    template <class F>
    bool guarded(F&& work) noexcept;

    static void on_clicked(GtkButton* button, gpointer self);
    static gboolean on_key_press(GtkWidget* widget, GdkEventKey* key, gpointer self);
    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);

    DialogStyle style_;
    ColorChooser chooser_;
    GtkWidget* window_ = nullptr;
    GtkWidget* layout_ = nullptr;
    std::vector<CheckBoxRow> check_boxes_;
    std::vector<ColorRow> colors_;
    std::vector<TimeFormatRow> time_formats_;
    std::vector<NumberRow> numbers_;
    GtkWidget* ok_ = nullptr;
    GtkWidget* cancel_ = nullptr;
    GtkWidget* version_label_ = nullptr;
    GtkWidget* notice_label_ = nullptr;
    GtkWidget* empty_label_ = nullptr;
    std::vector<GtkWidget*> tab_stops_;
    std::vector<std::pair<GtkWidget*, gulong>> handlers_;
    std::optional<SettingsMap> result_;
    bool ended_ = false;
};

// Shows the dialog for a clock and runs it: a toolkit error, nothing (cancelled), or the
// accepted map. `settings` holds the stored values only; absent keys show their defaults.
Result<std::optional<SettingsMap>> show_settings_dialog(std::string_view clock_name,
                                                        std::string_view version,
                                                        std::string_view notice,
                                                        SettingsSchema schema,
                                                        const SettingsMap& settings);

}  // namespace vantorell
