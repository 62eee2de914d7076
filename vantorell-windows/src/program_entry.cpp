#include "program_entry.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "app.h"
#include "builtin_clock.h"
#include "command_line.h"
#include "config_dialog.h"
#include "effective_settings.h"
#include "event_loop.h"
#include "log/log.h"
#include "settings_store.h"
#include "win32_standins/client_rect.h"
#include "win32_standins/cursor.h"
#include "win32_standins/dpi.h"
#include "win32_standins/utf16.h"

namespace vantorell {
namespace {

constexpr std::string_view kTarget = "vantorell_windows";

Result<EventLoop> create_event_loop() {
    // Only X11 shows anything here: without a display SDL would fall back to an invisible
    // driver and run forever.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // The window library's default, as on Windows.
    (void)win32::set_process_dpi_aware();
    return EventLoop::create();
}

std::vector<std::uint8_t> builtin_face() {
    return std::vector<std::uint8_t>(BUILTIN_CLOCK_SVG.begin(), BUILTIN_CLOCK_SVG.end());
}

Result<void> run_full_screen(EventLoop& loop, App& app, std::span<const std::string> arguments) {
    app.set_settings(effective_settings(arguments));
    win32::show_cursor(false);
    app.set_fullscreen(true);
    app.set_exit_on_input(true);
    return loop.run(app);
}

Result<void> run_screensaver(std::span<const std::string> arguments) {
    Result<EventLoop> loop = create_event_loop();
    if (!loop) return std::move(loop).take_error();
    App app = App::from_bytes(builtin_face(), UPDATE_INTERVAL_MS);
    return run_full_screen(*loop, app, arguments);
}

Result<void> run_file(std::span<const std::string> arguments, const std::string& path) {
    Result<EventLoop> loop = create_event_loop();
    if (!loop) return std::move(loop).take_error();
    Result<App> app = App::from_path(path, UPDATE_INTERVAL_MS);
    if (!app) return std::move(app).take_error();
    return run_full_screen(*loop, *app, arguments);
}

// The host's window as the preview's parent, when the handle names one.
std::optional<PreviewParent> preview_parent(const std::string& handle_text) {
    std::optional<std::uint64_t> handle = parse_preview_window(handle_text);
    win32::RECT rect;
    if (!handle || !win32::get_client_rect(*handle, &rect)) return std::nullopt;
    return PreviewParent{.window = *handle,
                         .width = std::max(rect.right - rect.left, 1),
                         .height = std::max(rect.bottom - rect.top, 1)};
}

Result<void> run_preview(std::span<const std::string> arguments,
                         const std::string& handle_text) {
    Result<EventLoop> loop = create_event_loop();
    if (!loop) return std::move(loop).take_error();
    App app = App::from_bytes(builtin_face(), UPDATE_INTERVAL_MS);
    app.set_settings(effective_settings(arguments));
    std::optional<PreviewParent> parent = preview_parent(handle_text);
    if (!parent) {
        log::error(kTarget, "Invalid preview window handle: {}",
                   win32::replace_invalid_utf8(handle_text));
    }
    app.set_preview_parent(parent);
    return loop->run(app);
}

}  // namespace

void run_settings_mode() {
    (void)win32::set_process_dpi_aware();  // the dialog is laid out in physical pixels
    SettingsMap stored = load_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA);
    auto shown = show_settings_dialog(CLOCK_NAME, PROGRAM_VERSION, NOTICE_LINE,
                                      BUILTIN_CLOCK_SCHEMA, stored);
    if (!shown) {
        log::error(kTarget, "Cannot show settings dialog: {}", shown.error());
        return;
    }
    if (!shown->has_value()) return;
    RegistryResult<void> saved = save_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA, **shown);
    if (!saved) log::error(kTarget, "Cannot save settings: {}", saved.error().message());
}

int run_program(std::span<const std::string> arguments) {
    CommandLine line = parse_command_line(arguments);
    Result<void> result;
    switch (line.mode) {
        case Mode::Settings:
            run_settings_mode();
            return 0;
        case Mode::Preview:
            if (!line.preview_handle) {
                log::error(kTarget, "Preview mode requires window handle");
                return 1;
            }
            result = run_preview(arguments, *line.preview_handle);
            break;
        case Mode::File: result = run_file(arguments, line.clock_path); break;
        case Mode::Screensaver: result = run_screensaver(arguments); break;
    }
    if (result) return 0;
    std::string text = fmt::format("Error: {}\n", win32::replace_invalid_utf8(result.error()));
    std::fwrite(text.data(), 1, text.size(), stderr);
    return 1;
}

}  // namespace vantorell
