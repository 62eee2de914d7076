// The settings dialog on a private X display: layout, first values, checks on OK, the colour
// chooser, and the ways out that give nothing. Modal boxes are answered from a timer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builtin_clock.h"
#include "config_dialog.h"

namespace vantorell {
namespace {

// Notice text passed to every dialog here; the layout test expects it in the notice label.
constexpr std::string_view kNotice = "(c) Vantorell Studio";

// Tests on one display run side by side, and some read pixels back from the screen: every
// window of these tests (the dialog, its message boxes and colour choosers) is kept beyond
// the screen's edge, where it can cover nothing.
constexpr int kOffScreenX = 8000;

// Emission hook for "show" on any widget, so every window is moved before it maps, including
// message boxes and choosers the dialog creates itself. Returning TRUE keeps the hook installed
// for later emissions.
gboolean keep_off_screen(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
    GObject* object = G_OBJECT(g_value_get_object(&params[0]));
    if (GTK_IS_WINDOW(object)) gtk_window_move(GTK_WINDOW(object), kOffScreenX, 0);
    return TRUE;
}

class ConfigDialogTest : public testing::Test {
protected:
    // The static makes the hook go in only once per process, even if the suite is set up again, as
    // on repeated runs.
    static void SetUpTestSuite() {
        static const bool hooked = [] {
            // The signal exists once the class is made.
            g_type_class_ref(GTK_TYPE_WIDGET);
            g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0,
                                       keep_off_screen, nullptr, nullptr);
            return true;
        }();
        (void)hooked;
    }
};

// Handles everything the display has to say so far. Events the X server has not sent yet
// are not pending: a server slowed by other tests would let them arrive in the middle of a
// later step, so wait for its answers to every request first.
void pump() {
    // Syncing makes the server answer every request sent so far, so their events are queued before
    // the loop drains them without blocking.
    gdk_display_sync(gdk_display_get_default());
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Draw handler that only notes the paint; returning FALSE lets the window draw as usual.
gboolean note_drawn(GtkWidget*, cairo_t*, gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return FALSE;
}

// Timer for the give-up deadline; since it removes itself, the caller must not remove it again.
gboolean note_timeout(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

// The toolkit lays a new window out once more in the frame that first paints it, after the
// server has mapped it; on a loaded display that comes later than any event pending now.
// Wait for that first paint, so no test reads sizes or focus from a window still settling.
void wait_until_drawn(GtkWidget* window) {
    bool drawn = false;
    bool timed_out = false;
    // Waits at most 20 seconds. Both flags live on this stack frame, so the handler is
    // disconnected before returning.
    const gulong handler = g_signal_connect(window, "draw", G_CALLBACK(note_drawn), &drawn);
    const guint timer = g_timeout_add(20000, note_timeout, &timed_out);
    while (!drawn && !timed_out) gtk_main_iteration_do(TRUE);
    g_signal_handler_disconnect(window, handler);
    // A timer that fired is already gone, and removing an unknown source id would warn.
    if (!timed_out) g_source_remove(timer);
    EXPECT_TRUE(drawn) << "the dialog was never drawn";
    // Handles the layout work queued by that first paint.
    pump();
}

// Builds the dialog and waits for its first paint. On failure it records the error and returns
// nullptr, so the caller's ASSERT_TRUE stops the test. The origin check confirms the hook put the
// window off the screen.
std::unique_ptr<ConfigDialog> make_dialog(SettingsSchema schema = BUILTIN_CLOCK_SCHEMA,
                                          const SettingsMap& settings = {}) {
    auto dialog = ConfigDialog::create(CLOCK_NAME, PROGRAM_VERSION, kNotice, schema, settings);
    if (!dialog) {
        ADD_FAILURE() << dialog.error();
        return nullptr;
    }
    wait_until_drawn((*dialog)->window());
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window((*dialog)->window()), &x, &y);
    EXPECT_GE(x, kOffScreenX);
    return std::move(dialog).value();
}

// Position and size in pixels; operator== and the stream operator let EXPECT_EQ compare and print
// them.
struct Box {
    int x, y, width, height;
    friend bool operator==(const Box&, const Box&) = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << ")";
}

// Where a control really ended up, relative to the dialog's client area.
Box box_of(const ConfigDialog& dialog, GtkWidget* widget) {
    int x = 0;
    int y = 0;
    // Translating the widget's origin into the layout's coordinates gives its place in the client
    // area; the layout itself comes out at (0, 0).
    gtk_widget_translate_coordinates(widget, dialog.layout(), 0, 0, &x, &y);
    return Box{x, y, gtk_widget_get_allocated_width(widget),
               gtk_widget_get_allocated_height(widget)};
}

// Checked in this order, so check boxes, being buttons, give their label; any other widget, such
// as a combo box, gives an empty text.
std::string text_of(GtkWidget* widget) {
    if (GTK_IS_ENTRY(widget)) return gtk_entry_get_text(GTK_ENTRY(widget));
    if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
    if (GTK_IS_BUTTON(widget)) return gtk_button_get_label(GTK_BUTTON(widget));
    return {};
}

// The widget holding keyboard focus in the dialog window, or null.
GtkWidget* focus_of(const ConfigDialog& dialog) {
    return gtk_window_get_focus(GTK_WINDOW(dialog.window()));
}

// Builds a key press marked as sent by another client and feeds it straight to the window. The
// window gets an extra reference because freeing the event releases one.
void send_key(GtkWidget* window, guint keyval, GdkModifierType state = GdkModifierType(0)) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = state;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    // Uses the first hardware keycode the keymap gives for the key. If there is none, the code
    // stays 0 and only the keyval names the key.
    if (gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &count) && count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    gtk_widget_event(window, event);
    gdk_event_free(event);
    // The event itself is handled at once; this handles whatever it queued, such as focus changes.
    pump();
}

// Acts like a click on the window's close box: a delete event handled at once, with the window
// referenced for the free as in send_key.
void send_close(GtkWidget* window) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->any.send_event = TRUE;
    gtk_widget_event(window, event);
    gdk_event_free(event);
    pump();
}

void set_text(GtkWidget* input, const std::string& text) {
    gtk_entry_set_text(GTK_ENTRY(input), text.c_str());
}

// Answers every modal dialog that opens while it lives, and notes what it showed.
class ModalAnswerer {
public:
    // One record per answered box, in the order they were answered.
    struct Seen {
        std::string title;
        std::string text;   // message boxes
        GdkRGBA color{};    // colour choosers, as they opened
        bool is_chooser = false;
    };

    // Polls every 20 ms. The timer can fire inside the loop a modal box runs, while the call that
    // opened the box has not yet returned.
    explicit ModalAnswerer(int response, std::function<void(GtkWidget*)> act = {})
        : response_(response), act_(std::move(act)) {
        source_ = g_timeout_add(20, &ModalAnswerer::tick, this);
    }
    // Removes the timer so it never runs on a destroyed object. Copying is deleted because the
    // timer holds this object's address.
    ~ModalAnswerer() { g_source_remove(source_); }
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    const std::vector<Seen>& seen() const { return seen_; }

private:
    static gboolean tick(gpointer self) {
        auto* answerer = static_cast<ModalAnswerer*>(self);
        // On each tick, looks at every top-level window and answers each visible GtkDialog.
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item != nullptr; item = item->next) {
            GtkWidget* window = GTK_WIDGET(item->data);
            if (!GTK_IS_DIALOG(window) || !gtk_widget_get_visible(window)) continue;
            answerer->answer(window);
        }
        g_list_free(windows);
        // Keeps polling until the destructor removes the source.
        return G_SOURCE_CONTINUE;
    }

    void answer(GtkWidget* dialog) {
        Seen seen;
        if (const char* title = gtk_window_get_title(GTK_WINDOW(dialog))) seen.title = title;
        if (GTK_IS_MESSAGE_DIALOG(dialog)) {
            gchar* text = nullptr;
            // The "text" property comes back as a copy, freed once it is stored.
            g_object_get(dialog, "text", &text, nullptr);
            if (text != nullptr) seen.text = text;
            g_free(text);
        }
        if (GTK_IS_COLOR_CHOOSER(dialog)) {
            seen.is_chooser = true;
            // Read before act_ runs, so color holds the colour the chooser opened with.
            gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &seen.color);
        }
        if (GdkWindow* window = gtk_widget_get_window(dialog)) {
            int x = 0;
            int y = 0;
            gdk_window_get_origin(window, &x, &y);
            // Each answered box must have been moved off the screen by the show hook.
            EXPECT_GE(x, kOffScreenX) << "a modal box opened on the screen";
        }
        seen_.push_back(seen);
        // act_ may change the box, for example by picking a colour, before the response closes it.
        if (act_) act_(dialog);
        gtk_dialog_response(GTK_DIALOG(dialog), response_);
    }

    int response_;
    std::function<void(GtkWidget*)> act_;
    guint source_ = 0;
    std::vector<Seen> seen_;
};

// The dialog's result at default values. The check boxes and the size always appear, while a
// colour at its default gives no entry, as the cases of EntriesCheckedOnOk show.
SettingsMap defaults_only() {
    SettingsMap map;
    map.insert("seconds", SettingValue::boolean(true));
    map.insert("glass", SettingValue::boolean(true));
    map.insert("ring", SettingValue::boolean(true));
    map.insert("size", SettingValue::number(90));
    return map;
}

TEST_F(ConfigDialogTest, BuiltinLayoutFocusAndTabOrder) {
    auto dialog = make_dialog();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->color_rows().size(), 3u);
    ASSERT_EQ(dialog->check_box_rows().size(), 3u);
    ASSERT_EQ(dialog->number_rows().size(), 1u);
    EXPECT_TRUE(dialog->time_format_rows().empty());
    EXPECT_EQ(dialog->empty_label(), nullptr);

    // The title is the clock name followed by Settings, and the window cannot be resized.
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog->window())), "Brimcove Settings");
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(dialog->window())));
    // 380 by 370, with a 24-pixel margin on each side of 332 pixels of rows.
    EXPECT_EQ(box_of(*dialog, dialog->layout()), (Box{0, 0, 380, 370}));
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(dialog->window()), &width, &height);
    EXPECT_EQ(width, 380);
    EXPECT_EQ(height, 370);

    const auto& bg = dialog->color_rows()[0];
    const auto& c1 = dialog->color_rows()[1];
    const auto& c2 = dialog->color_rows()[2];
    const auto& seconds = dialog->check_box_rows()[0].check_box;
    const auto& glass = dialog->check_box_rows()[1].check_box;
    const auto& ring = dialog->check_box_rows()[2].check_box;
    const auto& size = dialog->number_rows()[0];
    struct Expected {
        GtkWidget* widget;
        const char* text;
        Box box;
    };
    // Rows stack from y 24: a 15-pixel label, a 4-pixel gap, a 23-pixel input, then 7 pixels to
    // the next row (43 + 23 + 7 = 73). Check boxes are 17 high and 24 apart. The buttons follow
    // the input at 124 + 7 = 131 and 206 + 7 = 213. The footer starts 31 below the last input (285
    // + 31 = 316), Cancel ends at the right margin (281 + 75 = 356 = 380 − 24), and the notice
    // ends at 346, 24 above the bottom.
    const Expected table[] = {
        {bg.label, "Background color:", {24, 24, 332, 15}},
        {bg.input, "#000000", {24, 43, 100, 23}},
        {bg.choose_button, "Choose...", {131, 43, 75, 23}},
        {bg.default_button, "Default", {213, 43, 75, 23}},
        {seconds, "Seconds", {24, 73, 332, 17}},
        {glass, "Glass", {24, 97, 332, 17}},
        {ring, "Ring", {24, 121, 332, 17}},
        {c1.label, "Color 1:", {24, 145, 332, 15}},
        {c1.input, "#ff0000", {24, 164, 100, 23}},
        {c1.choose_button, "Choose...", {131, 164, 75, 23}},
        {c1.default_button, "Default", {213, 164, 75, 23}},
        {c2.label, "Color 2:", {24, 194, 332, 15}},
        {c2.input, "#ffff00", {24, 213, 100, 23}},
        {c2.choose_button, "Choose...", {131, 213, 75, 23}},
        {c2.default_button, "Default", {213, 213, 75, 23}},
        {size.label, "Size, % (50 to 100):", {24, 243, 332, 15}},
        {size.input, "90", {24, 262, 100, 23}},
        {dialog->version_label(), "Version 2.6.0-5", {24, 316, 168, 15}},
        {dialog->notice_label(), "(c) Vantorell Studio", {24, 331, 168, 15}},
        {dialog->ok_button(), "OK", {199, 316, 75, 23}},
        {dialog->cancel_button(), "Cancel", {281, 316, 75, 23}},
    };
    for (const Expected& row : table) {
        EXPECT_EQ(text_of(row.widget), row.text);
        EXPECT_EQ(box_of(*dialog, row.widget), row.box) << row.text;
    }
    for (const auto& row : dialog->check_box_rows()) {
        EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(row.check_box)));
    }

    // Opens on "Seconds"; Tab runs through every input, button and box in the order they
    // stand, and round again; Shift+Tab goes back.
    EXPECT_EQ(focus_of(*dialog), seconds);
    // Tab from Seconds follows the rows as they stand on screen, and wraps from Cancel to the
    // background row.
    const std::vector<GtkWidget*> after_seconds = {
        glass, ring, c1.input, c1.choose_button, c1.default_button, c2.input,
        c2.choose_button, c2.default_button, size.input, dialog->ok_button(),
        dialog->cancel_button(), bg.input, bg.choose_button, bg.default_button, seconds};
    for (std::size_t i = 0; i < after_seconds.size(); ++i) {
        send_key(dialog->window(), GDK_KEY_Tab);
        EXPECT_EQ(focus_of(*dialog), after_seconds[i]) << "after " << i + 1 << " tabs";
    }
    send_key(dialog->window(), GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(focus_of(*dialog), bg.default_button);
    // Tab with Shift held moves back, just as Shift with ISO_Left_Tab does.
    send_key(dialog->window(), GDK_KEY_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(focus_of(*dialog), bg.choose_button);
    // Labels are never tab stops.
    for (GtkWidget* stop : dialog->tab_stops()) EXPECT_FALSE(GTK_IS_LABEL(stop));
    // 15 stops: three per colour row, three check boxes, the size input, OK and Cancel.
    EXPECT_EQ(dialog->tab_stops().size(), 15u);
}

TEST_F(ConfigDialogTest, EmptySchema) {
    auto dialog = make_dialog(SettingsSchema{});
    ASSERT_TRUE(dialog);
    ASSERT_NE(dialog->empty_label(), nullptr);
    EXPECT_EQ(text_of(dialog->empty_label()), "This clock has no settings.");
    // The footer keeps its 31-pixel gap below the 15-pixel label (24 + 15 + 31 = 70), and the
    // height shrinks to 85 + 15 + 24 = 124.
    EXPECT_EQ(box_of(*dialog, dialog->empty_label()), (Box{24, 24, 332, 15}));
    EXPECT_EQ(box_of(*dialog, dialog->version_label()), (Box{24, 70, 168, 15}));
    EXPECT_EQ(box_of(*dialog, dialog->notice_label()), (Box{24, 85, 168, 15}));
    EXPECT_EQ(box_of(*dialog, dialog->ok_button()), (Box{199, 70, 75, 23}));
    EXPECT_EQ(box_of(*dialog, dialog->cancel_button()), (Box{281, 70, 75, 23}));
    EXPECT_EQ(box_of(*dialog, dialog->layout()), (Box{0, 0, 380, 124}));
    // With no rows the focus starts on OK, so Enter accepts and returns an empty map.
    EXPECT_EQ(focus_of(*dialog), dialog->ok_button());

    send_key(dialog->window(), GDK_KEY_Return);
    ASSERT_TRUE(dialog->ended());
    ASSERT_TRUE(dialog->result().has_value());
    EXPECT_TRUE(dialog->result()->empty());
}

// A list row, and a number row whose range includes negative values.
constexpr SettingDef kListAndNumber[] = {
    {.key = "hours", .label = "Hours", .default_ = SettingValue::time_format(TimeFormat::Auto)},
    {.key = "count", .label = "Count", .default_ = SettingValue::number(-3), .minimum = -10,
     .maximum = 10},
};
// The same list row after a colour row, to see where the focus starts when a colour comes first.
constexpr SettingDef kColorAndList[] = {
    {.key = "tint", .label = "Tint", .default_ = SettingValue::color(Rgb{1, 2, 3})},
    kListAndNumber[0],
};

TEST_F(ConfigDialogTest, FirstFocusAndListRow) {
    {
        auto dialog = make_dialog(kListAndNumber);
        ASSERT_TRUE(dialog);
        const auto& list = dialog->time_format_rows().at(0);
        EXPECT_EQ(text_of(list.label), "Hours:");
        EXPECT_EQ(box_of(*dialog, list.list), (Box{24, 43, 160, 23}));
        EXPECT_EQ(text_of(dialog->number_rows().at(0).label), "Count (-10 to 10):");
        EXPECT_EQ(text_of(dialog->number_rows().at(0).input), "-3");
        EXPECT_EQ(box_of(*dialog, dialog->ok_button()), (Box{199, 146, 75, 23}));
        GtkWidget* focus = focus_of(*dialog);
        // The focus may rest on a child of the combo box, hence the ancestor check.
        EXPECT_TRUE(focus == list.list || gtk_widget_is_ancestor(focus, list.list));
        // Index 0 is Auto, shown as "As in the system"; index 1 is Hours12, as the next test
        // shows, and index 2 is Hours24.
        EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(list.list)), 0);
        gchar* item = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(list.list));
        EXPECT_STREQ(item, "As in the system");
        g_free(item);
        send_key(dialog->window(), GDK_KEY_Tab);
        EXPECT_EQ(focus_of(*dialog), dialog->number_rows().at(0).input);
        send_key(dialog->window(), GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
        focus = focus_of(*dialog);
        EXPECT_TRUE(focus == list.list || gtk_widget_is_ancestor(focus, list.list));
        // Enter on the list is OK.
        gtk_combo_box_set_active(GTK_COMBO_BOX(list.list), 2);
        send_key(dialog->window(), GDK_KEY_Return);
        ASSERT_TRUE(dialog->result().has_value());
        SettingsMap expected;
        // The count is returned even at its default of -3, like the size in defaults_only.
        expected.insert("hours", SettingValue::time_format(TimeFormat::Hours24));
        expected.insert("count", SettingValue::number(-3));
        EXPECT_EQ(*dialog->result(), expected);
    }
    {
        auto dialog = make_dialog(kColorAndList);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(focus_of(*dialog), dialog->color_rows().at(0).choose_button);
        // Enter is OK wherever the focus is; a list without a selection gives no entry.
        gtk_combo_box_set_active(GTK_COMBO_BOX(dialog->time_format_rows().at(0).list), -1);
        send_key(dialog->window(), GDK_KEY_Return);
        ASSERT_TRUE(dialog->result().has_value());
        // Tint is at its default and the list has no selection, so the map is empty.
        EXPECT_TRUE(dialog->result()->empty());
    }
    {
        auto dialog = make_dialog(SettingsSchema(kListAndNumber).subspan(1));
        ASSERT_TRUE(dialog);
        // With only the number row, the focus starts on its input.
        EXPECT_EQ(focus_of(*dialog), dialog->number_rows().at(0).input);
    }
}

TEST_F(ConfigDialogTest, FirstValuesFromGivenSettings) {
    SettingsMap stored;
    stored.insert("size", SettingValue::number(75));
    stored.insert("glass", SettingValue::boolean(false));
    stored.insert("color2", SettingValue::color(Rgb{0xab, 0xcd, 0xef}));
    // A value of another kind shows the default.
    stored.insert("ring", SettingValue::number(0));
    stored.insert("backgroundcolor", SettingValue::boolean(true));
    auto dialog = make_dialog(BUILTIN_CLOCK_SCHEMA, stored);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(text_of(dialog->number_rows()[0].input), "75");
    EXPECT_EQ(text_of(dialog->color_rows()[0].input), "#000000");
    EXPECT_EQ(text_of(dialog->color_rows()[1].input), "#ff0000");
    EXPECT_EQ(text_of(dialog->color_rows()[2].input), "#abcdef");
    const auto active = [&](std::size_t i) {
        return gtk_toggle_button_get_active(
                   GTK_TOGGLE_BUTTON(dialog->check_box_rows()[i].check_box)) != FALSE;
    };
    EXPECT_TRUE(active(0));
    EXPECT_FALSE(active(1));
    EXPECT_TRUE(active(2));

    SettingsMap listed;
    listed.insert("hours", SettingValue::time_format(TimeFormat::Hours12));
    auto list_dialog = make_dialog(kListAndNumber, listed);
    ASSERT_TRUE(list_dialog);
    // A stored Hours12 selects index 1.
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(list_dialog->time_format_rows()[0].list)),
              1);
}

TEST_F(ConfigDialogTest, EntriesCheckedOnOk) {
    struct Case {
        const char* name;
        const char* background;
        const char* color1;
        const char* color2;
        const char* size;
        bool seconds;
        // Either the accepted map ...
        std::function<SettingsMap()> result;
        // ... or the message box and the input that gets the focus after it.
        const char* caption = nullptr;
        const char* message = nullptr;
        int focused_color = -1;  // index of the colour row, or -1 for the size input
    };
    // Builds each expected map on demand: defaults_only with the given pairs inserted on top, each
    // pair replacing the value already there.
    const auto with = [](auto... entries) {
        return [=] {
            SettingsMap map = defaults_only();
            (map.insert(entries.first, entries.second), ...);
            return map;
        };
    };
    using E = std::pair<const char*, SettingValue>;
    const char* kSizeCaption = "Size, % (50 to 100):";
    const char* kSizeMessage = "Enter a whole number from 50 to 100.";
    const char* kColorMessage = "Enter the color as #rrggbb, for example #202020.";
    // Colours are trimmed, compared regardless of case and may omit the #; a blank colour, or one
    // equal to its default, gives no entry. The size accepts surrounding spaces and a plus sign
    // within 50 to 100. A failing case expects the row's label as the caption and the focus on
    // that row's input. With both the background and the size bad, the background's message is the
    // one shown.
    const Case cases[] = {
        {"unchanged", "#000000", "#ff0000", "#ffff00", "90", true, with()},
        {"default colour in capitals", "#000000", "#FF0000", "#ffff00", "90", true, with()},
        {"blank colours", "", "  ", "\t", "90", true, with()},
        {"changed colours", "#202020", " #00FF00 ", "ffff01", "90", true,
         with(E{"backgroundcolor", SettingValue::color(Rgb{0x20, 0x20, 0x20})},
              E{"color1", SettingValue::color(Rgb{0, 0xff, 0})},
              E{"color2", SettingValue::color(Rgb{0xff, 0xff, 0x01})})},
        {"seconds off", "#000000", "#ff0000", "#ffff00", "90", false,
         with(E{"seconds", SettingValue::boolean(false)})},
        {"size trimmed", "#000000", "#ff0000", "#ffff00", " 75 ", true,
         with(E{"size", SettingValue::number(75)})},
        {"size at minimum", "#000000", "#ff0000", "#ffff00", "50", true,
         with(E{"size", SettingValue::number(50)})},
        {"size at maximum", "#000000", "#ff0000", "#ffff00", "+100", true,
         with(E{"size", SettingValue::number(100)})},
        {"size not a number", "#000000", "#ff0000", "#ffff00", "abc", true, {}, kSizeCaption,
         kSizeMessage},
        {"size below", "#000000", "#ff0000", "#ffff00", "49", true, {}, kSizeCaption,
         kSizeMessage},
        {"size above", "#000000", "#ff0000", "#ffff00", "101", true, {}, kSizeCaption,
         kSizeMessage},
        {"size empty", "#000000", "#ff0000", "#ffff00", "", true, {}, kSizeCaption,
         kSizeMessage},
        {"colour before size", "#12", "#ff0000", "#ffff00", "abc", true, {},
         "Background color:", kColorMessage, 0},
        {"second bad colour", "#000000", "#ff0000", "yellow", "90", true, {}, "Color 2:",
         kColorMessage, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = make_dialog();
        ASSERT_TRUE(dialog);
        const auto& colors = dialog->color_rows();
        set_text(colors[0].input, c.background);
        set_text(colors[1].input, c.color1);
        set_text(colors[2].input, c.color2);
        set_text(dialog->number_rows()[0].input, c.size);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog->check_box_rows()[0].check_box),
                                     c.seconds);
        // Created before the click so its timer is already running when a message box opens its
        // own loop.
        ModalAnswerer answerer(GTK_RESPONSE_OK);
        gtk_button_clicked(GTK_BUTTON(dialog->ok_button()));
        // Lets the click's work finish before the result is read.
        pump();
        if (c.result) {
            // An accepted entry raises no box at all.
            EXPECT_TRUE(answerer.seen().empty());
            ASSERT_TRUE(dialog->ended());
            ASSERT_TRUE(dialog->result().has_value());
            EXPECT_EQ(*dialog->result(), c.result());
        } else {
            ASSERT_EQ(answerer.seen().size(), 1u);
            EXPECT_EQ(answerer.seen()[0].title, c.caption);
            EXPECT_EQ(answerer.seen()[0].text, c.message);
            // A refused OK leaves the dialog open and without a result.
            EXPECT_FALSE(dialog->ended());
            EXPECT_FALSE(dialog->result().has_value());
            GtkWidget* input = c.focused_color >= 0 ? colors[c.focused_color].input
                                                    : dialog->number_rows()[0].input;
            EXPECT_EQ(focus_of(*dialog), input);
        }
    }
}

TEST_F(ConfigDialogTest, DefaultButtonWritesTheDefaultColour) {
    auto dialog = make_dialog();
    ASSERT_TRUE(dialog);
    const auto& color1 = dialog->color_rows()[1];
    set_text(color1.input, "#123456");
    // The Default button writes the default's text into its own row only, and does not end the
    // dialog.
    gtk_button_clicked(GTK_BUTTON(color1.default_button));
    EXPECT_EQ(text_of(color1.input), "#ff0000");
    EXPECT_EQ(text_of(dialog->color_rows()[0].input), "#000000");
    EXPECT_FALSE(dialog->ended());
    send_key(dialog->window(), GDK_KEY_Return);
    ASSERT_TRUE(dialog->result().has_value());
    // The reset colour counts as unchanged, so no colour entry is returned.
    EXPECT_EQ(*dialog->result(), defaults_only());
}

TEST_F(ConfigDialogTest, ColourChooserConfirmAndCancel) {
    auto dialog = make_dialog();
    ASSERT_TRUE(dialog);
    const auto& background = dialog->color_rows()[0];
    const auto& color2 = dialog->color_rows()[2];
    {
        // Opens black; each channel is rounded to 8 bits.
        ModalAnswerer answerer(GTK_RESPONSE_OK, [](GtkWidget* chooser) {
            // 0.2 × 255 = 51 (0x33), 0.5 × 255 = 127.5 rounds to 128 (0x80), and 0.998 × 255 =
            // 254.49 rounds to 254 (0xfe).
            const GdkRGBA pick{0.2, 0.5, 0.998, 1.0};
            gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &pick);
        });
        // The click returns only after the chooser has been answered, so seen() can be read right
        // away.
        gtk_button_clicked(GTK_BUTTON(color2.choose_button));
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_TRUE(answerer.seen()[0].is_chooser);
        // The chooser opened black although the row held #ffff00: it starts from its own colour,
        // not from the row's text.
        EXPECT_EQ(rgb_from_gdk(answerer.seen()[0].color), (Rgb{0, 0, 0}));
    }
    EXPECT_EQ(text_of(color2.input), "#3380fe");
    // The chooser keeps the confirmed colour as its own, ready for the next opening.
    EXPECT_EQ(dialog->color_chooser().color(), (Rgb{0x33, 0x80, 0xfe}));
    // The chooser keeps the colour among its custom ones for this dialog only.
    const auto& custom = dialog->color_chooser().custom_colors();
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(rgb_from_gdk(custom[0]), (Rgb{0x33, 0x80, 0xfe}));
    {
        // A second dialog starts with no custom colours, and the toolkit's stored list of custom
        // colours stays empty.
        auto other = make_dialog();
        ASSERT_TRUE(other);
        EXPECT_TRUE(other->color_chooser().custom_colors().empty());
        GSettings* settings = g_settings_new("org.gtk.Settings.ColorChooser");
        GVariant* stored = g_settings_get_value(settings, "custom-colors");
        EXPECT_EQ(g_variant_n_children(stored), 0u);
        g_variant_unref(stored);
        g_object_unref(settings);
    }
    {
        // Cancelled on another row: its text stays, and it opened with the last colour
        // confirmed, not with the row's own text.
        ModalAnswerer answerer(GTK_RESPONSE_CANCEL, [](GtkWidget* chooser) {
            const GdkRGBA pick{1.0, 1.0, 1.0, 1.0};
            gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &pick);
        });
        gtk_button_clicked(GTK_BUTTON(background.choose_button));
        ASSERT_EQ(answerer.seen().size(), 1u);
        // It opened with the last confirmed colour, not the row's #000000.
        EXPECT_EQ(rgb_from_gdk(answerer.seen()[0].color), (Rgb{0x33, 0x80, 0xfe}));
    }
    // The cancel leaves the row's text as it was.
    EXPECT_EQ(text_of(background.input), "#000000");
    {
        // A cancel does not change the chooser's colour either.
        ModalAnswerer answerer(GTK_RESPONSE_OK);
        // OK without a pick accepts the colour the chooser opened with.
        gtk_button_clicked(GTK_BUTTON(background.choose_button));
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(rgb_from_gdk(answerer.seen()[0].color), (Rgb{0x33, 0x80, 0xfe}));
    }
    // Confirming writes the chooser's colour into the background row.
    EXPECT_EQ(text_of(background.input), "#3380fe");
    EXPECT_FALSE(dialog->ended());
}

TEST_F(ConfigDialogTest, ChannelsRoundToEightBits) {
    // Each channel is scaled by 255 and rounded, so 0.5 gives 127.5, which becomes 128.
    EXPECT_EQ(rgb_from_gdk(GdkRGBA{0.0, 1.0, 0.5, 1.0}), (Rgb{0, 255, 128}));
    // 0.499/255 scales to 0.499 and rounds down, 254.5/255 rounds up to 255, and -0.1 is clamped
    // to 0.
    EXPECT_EQ(rgb_from_gdk(GdkRGBA{0.499 / 255, 254.5 / 255, -0.1, 1.0}), (Rgb{0, 255, 0}));
    // 1.5 is clamped to 255, while 0.2 and 0.8 give 51 and 204.
    EXPECT_EQ(rgb_from_gdk(GdkRGBA{1.5, 0.2, 0.8, 1.0}), (Rgb{255, 51, 204}));
    // Converting to GDK and back keeps every 8-bit value.
    EXPECT_EQ(rgb_from_gdk(gdk_from_rgb(Rgb{1, 128, 254})), (Rgb{1, 128, 254}));
}

TEST_F(ConfigDialogTest, WaysOutThatGiveNothing) {
    struct Case {
        const char* name;
        std::function<void(ConfigDialog&)> act;
    };
    const Case cases[] = {
        {"Escape", [](ConfigDialog& d) { send_key(d.window(), GDK_KEY_Escape); }},
        {"Cancel", [](ConfigDialog& d) { gtk_button_clicked(GTK_BUTTON(d.cancel_button())); }},
        {"close box", [](ConfigDialog& d) { send_close(d.window()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = make_dialog();
        ASSERT_TRUE(dialog);
        // Even with entries that would not pass.
        set_text(dialog->number_rows()[0].input, "abc");
        c.act(*dialog);
        EXPECT_TRUE(dialog->ended());
        EXPECT_FALSE(dialog->result().has_value());
        // run on a dialog that has already ended gives nothing as well.
        EXPECT_FALSE(dialog->run().has_value());
    }
}

// Finds the open settings window and sends it one key, from inside the dialog's loop.
struct KeyLater {
    guint keyval;
    // Optional step run on the found window before the key is sent.
    std::function<void(GtkWidget*)> before;
};

// Retries on every tick until a visible window titled "Brimcove Settings" exists, then sends the
// key once and stops. The KeyLater must outlive the timer.
gboolean press_later(gpointer data) {
    auto* later = static_cast<KeyLater*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        const char* title = gtk_window_get_title(GTK_WINDOW(window));
        if (title == nullptr || std::string(title) != "Brimcove Settings") continue;
        if (!gtk_widget_get_visible(window)) continue;
        if (later->before) later->before(window);
        send_key(window, later->keyval);
        g_list_free(windows);
        return G_SOURCE_REMOVE;
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
}

TEST_F(ConfigDialogTest, ShowRunsUntilTheDialogEnds) {
    KeyLater escape{GDK_KEY_Escape, {}};
    // The timer fires inside the loop show_settings_dialog runs, since that call does not return
    // until the dialog ends.
    g_timeout_add(20, press_later, &escape);
    auto cancelled =
        show_settings_dialog(CLOCK_NAME, PROGRAM_VERSION, kNotice, BUILTIN_CLOCK_SCHEMA, {});
    // The outer result says the dialog could be shown; the inner optional is empty because Escape
    // cancelled.
    ASSERT_TRUE(cancelled) << cancelled.error();
    EXPECT_FALSE(cancelled->has_value());

    SettingsMap stored;
    stored.insert("size", SettingValue::number(60));
    stored.insert("color1", SettingValue::color(Rgb{0, 0, 0xff}));
    KeyLater enter{GDK_KEY_Return, {}};
    g_timeout_add(20, press_later, &enter);
    auto accepted =
        show_settings_dialog(CLOCK_NAME, PROGRAM_VERSION, kNotice, BUILTIN_CLOCK_SCHEMA, stored);
    ASSERT_TRUE(accepted) << accepted.error();
    ASSERT_TRUE(accepted->has_value());
    // Enter accepts the values as shown: the defaults plus the stored size and color1.
    SettingsMap expected = defaults_only();
    expected.insert("size", SettingValue::number(60));
    expected.insert("color1", SettingValue::color(Rgb{0, 0, 0xff}));
    EXPECT_EQ(**accepted, expected);
    // Handles the window's destruction before the list of top-level windows is read.
    pump();
    // Nothing of the dialog is left on the screen.
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(item->data));
        EXPECT_FALSE(title != nullptr && std::string(title) == "Brimcove Settings");
    }
    g_list_free(windows);
}

TEST(ConfigDialogDeathTest, NoDisplayIsAnError) {
    // The threadsafe style runs the child in a freshly started copy of the test program, instead
    // of a fork that would carry over this process's toolkit state and threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child clears both display variables and exits with 2 if a dialog could be shown;
    // otherwise it prints the error and exits with 0. std::_Exit skips exit handlers and static
    // destructors, and the anchored pattern must match the whole of stderr.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            auto result = show_settings_dialog(CLOCK_NAME, PROGRAM_VERSION, kNotice,
                                               BUILTIN_CLOCK_SCHEMA, {});
            if (result) std::_Exit(2);
            std::fputs(result.error().c_str(), stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^Cannot open display: DISPLAY is not set$");
}

}  // namespace
}  // namespace vantorell
