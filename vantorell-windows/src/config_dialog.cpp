/*
 * Builds a GTK 3 settings window from a schema and runs it until the user is done. create starts
 * the toolkit, then build lays out one row per setting and connects the signals. run spins the
 * main loop until end() sets ended_ and returns result_, which only accept_dialog fills, so
 * Cancel, Close or an error give nothing. Every callback passes through guarded, so an exception
 * cancels the dialog instead of leaving GTK. tab_stops_ lists the focusable widgets in creation
 * order for the hand-made Tab cycle. handlers_ lists each signal connection so it can be cut
 * before the widgets go.
 */
#include "config_dialog.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "log/log.h"
#include "settings/unicode_whitespace.h"

namespace vantorell {

namespace {

constexpr std::string_view kTarget = "vantorell_windows::config_dialog";

// Layout, in logical pixels.
constexpr int kWidth = 380;
constexpr int kFirstRowTop = 24;
constexpr int kLeft = 24;
constexpr int kRowWidth = 332;
constexpr int kLabelHeight = 15;
constexpr int kControlHeight = 23;
constexpr int kControlOffset = 19;
constexpr int kCheckBoxHeight = 17;
constexpr int kCheckBoxRowHeight = 24;
// A row is the 19-pixel control offset plus a 23-pixel control plus a 7-pixel gap; check-box rows
// are 17 + 7 = 24 and the empty placeholder ends at 24 + 15 + 7 = 46.
constexpr int kRowHeight = 49;
constexpr int kInputWidth = 100;
constexpr int kButtonWidth = 75;
constexpr int kListWidth = 160;
constexpr int kFooterLabelWidth = 168;
constexpr int kFooterHeight = 78;
constexpr int kEmptyBottom = 46;
// Where the window is first placed before it is centred, and the height it is centred with.
constexpr int kInitialX = 300;
constexpr int kInitialY = 300;
constexpr int kInitialHeight = 300;

// The list rows and kTimeFormats must keep the same order and length, since a list index is used
// directly as an index into kTimeFormats.
constexpr std::array<const char*, 3> kTimeFormatItems = {"As in the system", "12-hour",
                                                         "24-hour"};
constexpr std::array<TimeFormat, 3> kTimeFormats = {TimeFormat::Auto, TimeFormat::Hours12,
                                                    TimeFormat::Hours24};

constexpr const char* kColorMessage = "Enter the color as #rrggbb, for example #202020.";

// Only the text of the "Cannot open display" error: the --display argument first, then DISPLAY,
// then a plain note.
std::string display_name() {
    if (const char* arg = gdk_get_display_arg_name(); arg != nullptr && *arg != '\0') {
        return arg;
    }
    if (const char* env = std::getenv("DISPLAY"); env != nullptr && *env != '\0') return env;
    return "DISPLAY is not set";
}

Result<void> init_toolkit() {
    // The chooser's custom colours must never reach the user's settings store.
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    // Nothing here draws with GL. With GL the toolkit puts its windows on a visual of its
    // own, each with a private colormap, and the screen then shows a box over the dialog
    // black wherever it is composed through the colormaps (xwd, capture tools). Without it
    // the windows keep the screen's default visual. A user's own choice stays.
    g_setenv("GDK_GL", "disable", FALSE);
    // Number and colour texts are read by our own parsers; keep the process locale as it is.
    // (The toolkit allows this only before its first initialisation.)
    static const bool locale_kept = (gtk_disable_setlocale(), true);
    (void)locale_kept;
    // gtk_init_check reports a missing display by returning false instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr)) {
        return make_error(fmt::format("Cannot open display: {}", display_name()));
    }
    return {};
}

// The returned position is also the list row that shows this format.
int time_format_index(TimeFormat format) {
    const auto it = std::find(kTimeFormats.begin(), kTimeFormats.end(), format);
    return static_cast<int>(it - kTimeFormats.begin());
}

}  // namespace

// Toolkit failure is returned before any widget exists. The dialog lives on the heap, so the this
// pointer handed to each signal handler stays valid for its lifetime.
Result<std::unique_ptr<ConfigDialog>> ConfigDialog::create(std::string_view clock_name,
                                                           std::string_view version,
                                                           std::string_view notice,
                                                           SettingsSchema schema,
                                                           const SettingsMap& settings) {
    if (auto init = init_toolkit(); !init) return std::move(init).take_error();
    std::unique_ptr<ConfigDialog> dialog(new ConfigDialog());
    dialog->build(clock_name, version, notice, schema, settings);
    return dialog;
}

// Handlers are cut before the window is destroyed, so no callback reaches a half-destroyed object;
// after run the list is already empty.
ConfigDialog::~ConfigDialog() {
    for (const auto& [widget, id] : handlers_) g_signal_handler_disconnect(widget, id);
    handlers_.clear();
    if (window_ != nullptr) gtk_widget_destroy(window_);
}

void ConfigDialog::build(std::string_view clock_name, std::string_view version,
                         std::string_view notice, SettingsSchema schema,
                         const SettingsMap& settings) {
    style_.install();

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_style_context_add_class(gtk_widget_get_style_context(window_), "vantorell-settings");
    const std::string title = fmt::format("{} Settings", clock_name);
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);

    // Centred on the work area of the monitor nearest the first position, with the first
    // height; the final height then grows downwards from the same top-left corner.
    int x = kInitialX;
    int y = kInitialY;
    if (GdkDisplay* display = gdk_display_get_default(); display != nullptr) {
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y)) {
            GdkRectangle area{};
            gdk_monitor_get_workarea(monitor, &area);
            // With a 1920×1080 work area at 0,0, this gives x = (1920 − 380) / 2 = 770 and y =
            // (1080 − 300) / 2 = 390. max keeps the window at the area's corner when the area is
            // smaller.
            x = area.x + std::max(0, (area.width - kWidth) / 2);
            y = area.y + std::max(0, (area.height - kInitialHeight) / 2);
        }
    }
    gtk_window_move(GTK_WINDOW(window_), x, y);

    layout_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), layout_);

    // top is the y of the next row and grows by that row's height, so rows stack in schema order.
    int top = kFirstRowTop;
    for (const SettingDef& def : schema) {
        const std::string caption = fmt::format("{}:", def.label);
        switch (def.kind()) {
            case SettingKind::Boolean: {
                // A stored value wins, else the schema default, which must be of the row's own
                // kind or the dereference fails.
                const bool on = settings.get_bool(def.key).value_or(*def.default_.as_bool());
                const std::string label(def.label);
                GtkWidget* box = gtk_check_button_new_with_label(label.c_str());
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), on);
                place(box, kLeft, top, kRowWidth, kCheckBoxHeight);
                tab_stops_.push_back(box);
                check_boxes_.push_back({box, std::string(def.key)});
                top += kCheckBoxRowHeight;
                break;
            }
            case SettingKind::Color: {
                const Rgb fallback = *def.default_.as_color();
                const Rgb color = settings.get_color(def.key).value_or(fallback);
                ColorRow row;
                row.label = add_label(caption, kLeft, top, kRowWidth, kLabelHeight);
                const int controls = top + kControlOffset;
                row.input = add_input(format_color(color), kLeft, controls, kInputWidth,
                                      kControlHeight);
                // Buttons sit after the 100-pixel input at 24 + 100 + 7 = 131, then 131 + 75 + 7 =
                // 213.
                row.choose_button = add_button("Choose...", 131, controls, kButtonWidth,
                                               kControlHeight);
                row.default_button = add_button("Default", 213, controls, kButtonWidth,
                                                kControlHeight);
                row.key = def.key;
                row.default_color = fallback;
                colors_.push_back(std::move(row));
                top += kRowHeight;
                break;
            }
            case SettingKind::TimeFormat: {
                const TimeFormat format =
                    settings.get_time_format(def.key).value_or(*def.default_.as_time_format());
                TimeFormatRow row;
                row.label = add_label(caption, kLeft, top, kRowWidth, kLabelHeight);
                row.list = gtk_combo_box_text_new();
                for (const char* item : kTimeFormatItems) {
                    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(row.list), item);
                }
                gtk_combo_box_set_active(GTK_COMBO_BOX(row.list), time_format_index(format));
                place(row.list, kLeft, top + kControlOffset, kListWidth, kControlHeight);
                tab_stops_.push_back(row.list);
                row.key = def.key;
                time_formats_.push_back(std::move(row));
                top += kRowHeight;
                break;
            }
            case SettingKind::Number: {
                const std::int32_t fallback = *def.default_.as_number();
                const std::int32_t value = settings.get_number(def.key).value_or(fallback);
                NumberRow row;
                const std::string text =
                    fmt::format("{} ({} to {}):", def.label, def.minimum, def.maximum);
                row.label = add_label(text, kLeft, top, kRowWidth, kLabelHeight);
                row.input = add_input(std::to_string(value), kLeft, top + kControlOffset,
                                      kInputWidth, kControlHeight);
                row.key = def.key;
                row.minimum = def.minimum;
                row.maximum = def.maximum;
                numbers_.push_back(std::move(row));
                top += kRowHeight;
                break;
            }
        }
    }
    // With no rows, a placeholder takes the first row's place and the footer starts from
    // kEmptyBottom.
    if (schema.empty()) {
        empty_label_ = add_label("This clock has no settings.", kLeft, kFirstRowTop, kRowWidth,
                                 kLabelHeight);
        top = kEmptyBottom;
    }

    const int bottom = top;
    version_label_ = add_label(fmt::format("Version {}", version), kLeft, bottom + 24,
                               kFooterLabelWidth, kLabelHeight);
    notice_label_ = add_label(notice, kLeft, bottom + 39, kFooterLabelWidth, kLabelHeight);
    // Cancel sits at 199 + 75 + 7 = 281, so its right edge is 356, the same as kLeft + kRowWidth.
    ok_ = add_button("OK", 199, bottom + 24, kButtonWidth, kControlHeight);
    cancel_ = add_button("Cancel", 281, bottom + 24, kButtonWidth, kControlHeight);
    // For the built-in schema, top ends at 24 + 49 + 3×24 + 2×49 + 49 = 292, so the layout is 292
    // + 78 = 370 pixels high.
    gtk_widget_set_size_request(layout_, kWidth, bottom + kFooterHeight);

    handlers_.emplace_back(window_, g_signal_connect(window_, "key-press-event",
                                                     G_CALLBACK(on_key_press), this));
    handlers_.emplace_back(window_, g_signal_connect(window_, "delete-event",
                                                     G_CALLBACK(on_delete), this));
    // Only buttons get "clicked" handlers; check boxes, lists and inputs are read when OK is
    // pressed.
    std::vector<GtkWidget*> buttons = {ok_, cancel_};
    for (const ColorRow& row : colors_) {
        buttons.push_back(row.choose_button);
        buttons.push_back(row.default_button);
    }
    for (GtkWidget* button : buttons) {
        handlers_.emplace_back(button, g_signal_connect(button, "clicked",
                                                        G_CALLBACK(on_clicked), this));
    }

    // Focused before the window shows, or the toolkit would focus (and select) the first
    // input on its own.
    set_first_focus();
    gtk_widget_show_all(window_);
}

void ConfigDialog::place(GtkWidget* widget, int x, int y, int width, int height) {
    gtk_widget_set_size_request(widget, width, height);
    gtk_fixed_put(GTK_FIXED(layout_), widget, x, y);
}

GtkWidget* ConfigDialog::add_label(std::string_view text, int x, int y, int width,
                                   int height) {
    const std::string owned(text);
    GtkWidget* label = gtk_label_new(owned.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    // A long label is cut at its width instead of widening the row.
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    place(label, x, y, width, height);
    return label;
}

GtkWidget* ConfigDialog::add_input(std::string_view text, int x, int y, int width,
                                   int height) {
    const std::string owned(text);
    GtkWidget* input = gtk_entry_new();
    gtk_entry_set_has_frame(GTK_ENTRY(input), TRUE);
    // The entry's own minimum width would otherwise beat the layout's.
    gtk_entry_set_width_chars(GTK_ENTRY(input), 1);
    gtk_entry_set_text(GTK_ENTRY(input), owned.c_str());
    place(input, x, y, width, height);
    tab_stops_.push_back(input);
    return input;
}

GtkWidget* ConfigDialog::add_button(std::string_view text, int x, int y, int width,
                                    int height) {
    const std::string owned(text);
    GtkWidget* button = gtk_button_new_with_label(owned.c_str());
    place(button, x, y, width, height);
    tab_stops_.push_back(button);
    return button;
}

// Focus goes by kind, not by schema order: the first check box, else the first Choose button, list
// or number input, else OK. With the built-in schema, "Seconds" gets it even though a colour row
// comes first.
void ConfigDialog::set_first_focus() {
    GtkWidget* first = ok_;
    if (!check_boxes_.empty()) {
        first = check_boxes_.front().check_box;
    } else if (!colors_.empty()) {
        first = colors_.front().choose_button;
    } else if (!time_formats_.empty()) {
        first = time_formats_.front().list;
    } else if (!numbers_.empty()) {
        first = numbers_.front().input;
    }
    gtk_widget_grab_focus(first);
}

std::optional<SettingsMap> ConfigDialog::run() {
    while (!ended_) gtk_main_iteration_do(TRUE);
    for (const auto& [widget, id] : handlers_) g_signal_handler_disconnect(widget, id);
    handlers_.clear();
    // The window is only hidden here; the destructor destroys it.
    gtk_widget_hide(window_);
    return result_;
}

void ConfigDialog::end() {
    ended_ = true;
    // Wakes the blocking iteration in run so it sees ended_ without waiting for another event.
    g_main_context_wakeup(nullptr);
}

// Keyboard and close events come with a null source. Only Click looks at the source to find which
// button was pressed.
void ConfigDialog::on_dialog_event(Event event, GtkWidget* source) {
    switch (event) {
        case Event::Ok:
            accept_dialog();
            return;
        case Event::Cancel:
        case Event::Close:
            end();
            return;
        case Event::Click:
            break;
    }
    if (source == ok_) {
        accept_dialog();
        return;
    }
    if (source == cancel_) {
        end();
        return;
    }
    for (const ColorRow& row : colors_) {
        if (source == row.choose_button) {
            // The chosen colour only replaces the entry's text; it is checked like typed text when
            // OK is pressed.
            if (const auto chosen = chooser_.choose(GTK_WINDOW(window_))) {
                gtk_entry_set_text(GTK_ENTRY(row.input), format_color(*chosen).c_str());
            }
            return;
        }
        if (source == row.default_button) {
            gtk_entry_set_text(GTK_ENTRY(row.input), format_color(row.default_color).c_str());
            return;
        }
    }
}

// Returning true stops GTK's own handling, so Tab never takes the toolkit's focus path. Enter
// accepts even while an input has focus.
bool ConfigDialog::on_key(const GdkEventKey& key) {
    const bool shift = (key.state & GDK_SHIFT_MASK) != 0;
    switch (key.keyval) {
        case GDK_KEY_Tab:
        case GDK_KEY_KP_Tab:
            move_focus(!shift);
            return true;
        case GDK_KEY_ISO_Left_Tab:
            // Shift+Tab usually arrives as ISO_Left_Tab, which always moves backwards.
            move_focus(false);
            return true;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            on_dialog_event(Event::Ok, nullptr);
            return true;
        case GDK_KEY_Escape:
            on_dialog_event(Event::Cancel, nullptr);
            return true;
        default:
            return false;
    }
}

void ConfigDialog::move_focus(bool forward) {
    if (tab_stops_.empty()) return;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
    // A list hands its focus to a part of its own, so look for the stop that holds it.
    const auto current = std::find_if(tab_stops_.begin(), tab_stops_.end(), [&](GtkWidget* w) {
        return focus != nullptr && (w == focus || gtk_widget_is_ancestor(focus, w));
    });
    const auto count = static_cast<std::ptrdiff_t>(tab_stops_.size());
    std::ptrdiff_t index = 0;
    if (current == tab_stops_.end()) {
        // When the focus is on no stop, forward starts at the first stop and backward at the last.
        index = forward ? 0 : count - 1;
    } else {
        // Adding count − 1 steps back without going negative: with 5 stops, going back from 0
        // gives (0 + 4) % 5 = 4.
        index = (current - tab_stops_.begin() + (forward ? 1 : count - 1)) % count;
    }
    GtkWidget* next = tab_stops_[static_cast<std::size_t>(index)];
    gtk_widget_grab_focus(next);
    // An input takes the focus with all of its text selected, as a dialog does.
    if (GTK_IS_ENTRY(next)) gtk_editable_select_region(GTK_EDITABLE(next), 0, -1);
}

void ConfigDialog::collect_checkbox_values(SettingsMap& result) const {
    for (const CheckBoxRow& row : check_boxes_) {
        const bool on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(row.check_box));
        result.insert(row.key, SettingValue::boolean(on));
    }
}

void ConfigDialog::collect_time_format_values(SettingsMap& result) const {
    for (const TimeFormatRow& row : time_formats_) {
        const int index = gtk_combo_box_get_active(GTK_COMBO_BOX(row.list));
        // −1 (nothing chosen) is skipped, so that key is left out of the result.
        if (index < 0 || index >= static_cast<int>(kTimeFormats.size())) continue;
        result.insert(row.key, SettingValue::time_format(kTimeFormats[index]));
    }
}

// The first invalid row shows an error and returns without end(), so the dialog stays open and
// result_ is unchanged. A blank colour, or one equal to its default, leaves the key out. Check
// boxes, lists and valid numbers are always stored, even at their defaults.
void ConfigDialog::accept_dialog() {
    SettingsMap result;
    collect_checkbox_values(result);

    for (const ColorRow& row : colors_) {
        const std::string_view text = gtk_entry_get_text(GTK_ENTRY(row.input));
        if (trim_unicode_whitespace(text).empty()) continue;
        const auto color = parse_color(text);
        if (!color) {
            show_error(row.label, kColorMessage, row.input);
            return;
        }
        if (*color == row.default_color) continue;
        result.insert(row.key, SettingValue::color(*color));
    }

    collect_time_format_values(result);

    for (const NumberRow& row : numbers_) {
        const auto number = parse_int(gtk_entry_get_text(GTK_ENTRY(row.input)));
        // Both a failed parse and an out-of-range value, such as 49 for a 50-to-100 row, get the
        // same range message.
        if (!number || *number < row.minimum || *number > row.maximum) {
            const std::string message =
                fmt::format("Enter a whole number from {} to {}.", row.minimum, row.maximum);
            show_error(row.label, message, row.input);
            return;
        }
        result.insert(row.key, SettingValue::number(*number));
    }

    // result_ is set before end(), so run sees it as soon as the loop stops.
    result_ = std::move(result);
    end();
}

void ConfigDialog::show_error(GtkWidget* caption_label, std::string_view message,
                              GtkWidget* input) {
    const std::string text(message);
    GtkWidget* box = gtk_message_dialog_new(
        GTK_WINDOW(window_), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL |
                                                         GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
    // The error box is titled with the row's caption, for example "Color 1:".
    gtk_window_set_title(GTK_WINDOW(box), gtk_label_get_text(GTK_LABEL(caption_label)));
    gtk_window_set_icon_name(GTK_WINDOW(box), "dialog-error");
    // gtk_dialog_run spins its own nested loop until OK. Afterwards the focus returns to the bad
    // input.
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    gtk_widget_grab_focus(input);
}

template <class F>
bool ConfigDialog::guarded(F&& work) noexcept {
    try {
        return work();
    } catch (const std::exception& error) {
        log::error(kTarget, "The settings dialog stopped: {}", error.what());
    } catch (...) {
        log::error(kTarget, "The settings dialog stopped: unknown exception");
    }
    result_.reset();
    end();
    return true;
}

void ConfigDialog::on_clicked(GtkButton* button, gpointer self) {
    auto* dialog = static_cast<ConfigDialog*>(self);
    dialog->guarded([&] {
        dialog->on_dialog_event(Event::Click, GTK_WIDGET(button));
        return true;
    });
}

gboolean ConfigDialog::on_key_press(GtkWidget*, GdkEventKey* key, gpointer self) {
    auto* dialog = static_cast<ConfigDialog*>(self);
    return dialog->guarded([&] { return dialog->on_key(*key); }) ? TRUE : FALSE;
}

gboolean ConfigDialog::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* dialog = static_cast<ConfigDialog*>(self);
    dialog->guarded([&] {
        dialog->on_dialog_event(Event::Close, nullptr);
        return true;
    });
    // TRUE stops GTK's default destroy on close.
    return TRUE;  // the dialog takes its window apart itself
}

// An error means the toolkit could not start. An empty optional means the dialog was cancelled,
// closed, or stopped by an exception. The dialog is destroyed when this returns.
Result<std::optional<SettingsMap>> show_settings_dialog(std::string_view clock_name,
                                                        std::string_view version,
                                                        std::string_view notice,
                                                        SettingsSchema schema,
                                                        const SettingsMap& settings) {
    auto dialog = ConfigDialog::create(clock_name, version, notice, schema, settings);
    if (!dialog) return std::move(dialog).take_error();
    return (*dialog)->run();
}

}  // namespace vantorell
