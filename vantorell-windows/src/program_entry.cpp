/*
 * Chooses and runs one program mode. Each clock mode creates the event loop inside ProgramEnd,
 * places the App there as well, applies the effective settings and runs the loop. Settings mode
 * shows the dialog over the stored values and saves what it accepts. Errors and escaped exceptions
 * in the clock modes end as one "Error: " line on standard error and status 1.
 */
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

// Target name under which this file's log lines are written.
constexpr std::string_view kTarget = "vantorell_windows";

// The loop is kept in `end`, which outlives the run.
Result<void> create_event_loop(ProgramEnd& end) {
    // Only X11 shows anything here: without a display SDL would fall back to an invisible
    // driver and run forever.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // The window library's default, as on Windows.
    (void)win32::set_process_dpi_aware();
    // On failure the error goes up and end.loop stays empty.
    Result<EventLoop> loop = EventLoop::create();
    if (!loop) return std::move(loop).take_error();
    end.loop.emplace(std::move(*loop));
    return {};
}

// Copies the built-in face's bytes into a buffer of its own for App::from_bytes.
std::vector<std::uint8_t> builtin_face() {
    return std::vector<std::uint8_t>(BUILTIN_CLOCK_SVG.begin(), BUILTIN_CLOCK_SVG.end());
}

Result<void> run_full_screen(ProgramEnd& end, App app, std::span<const std::string> arguments) {
    // The App is moved into end before anything else, so it stays alive past the loop's run as
    // ProgramEnd requires. Settings are applied before the window goes full screen and before
    // input is set to end the run.
    App& kept = end.app.emplace(std::move(app));
    kept.set_settings(effective_settings(arguments));
    win32::show_cursor(false);
    kept.set_fullscreen(true);
    kept.set_exit_on_input(true);
    return end.loop->run(kept);
}

Result<void> run_screensaver(ProgramEnd& end, std::span<const std::string> arguments) {
    if (Result<void> made = create_event_loop(end); !made) return made;
    return run_full_screen(end, App::from_bytes(builtin_face(), UPDATE_INTERVAL_MS), arguments);
}

Result<void> run_file(ProgramEnd& end, std::span<const std::string> arguments,
                      const std::string& path) {
    if (Result<void> made = create_event_loop(end); !made) return made;
    Result<App> app = App::from_path(path, UPDATE_INTERVAL_MS);
    if (!app) return std::move(app).take_error();
    return run_full_screen(end, std::move(*app), arguments);
}

// The host's window as the preview's parent, when the handle names one.
std::optional<PreviewParent> preview_parent(const std::string& handle_text) {
    // Nothing when the handle text does not parse or its client rectangle cannot be read.
    std::optional<std::uint64_t> handle = parse_preview_window(handle_text);
    win32::RECT rect;
    if (!handle || !win32::get_client_rect(*handle, &rect)) return std::nullopt;
    // A degenerate rectangle is widened to one pixel: a rect with left 10 and right 10 gives width
    // 1.
    return PreviewParent{.window = *handle,
                         .width = std::max(rect.right - rect.left, 1),
                         .height = std::max(rect.bottom - rect.top, 1)};
}

Result<void> run_preview(ProgramEnd& end, std::span<const std::string> arguments,
                         const std::string& handle_text) {
    if (Result<void> made = create_event_loop(end); !made) return made;
    App& app = end.app.emplace(App::from_bytes(builtin_face(), UPDATE_INTERVAL_MS));
    app.set_settings(effective_settings(arguments));
    std::optional<PreviewParent> parent = preview_parent(handle_text);
    // An unusable handle is only logged; the preview still runs, with no parent set.
    if (!parent) {
        log::error(kTarget, "Invalid preview window handle: {}",
                   win32::replace_invalid_utf8(handle_text));
    }
    app.set_preview_parent(parent);
    return end.loop->run(app);
}

}  // namespace

// Only the stored values are passed; the dialog shows defaults for absent keys. A toolkit error is
// logged, and a cancel returns without saving.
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
    // Saves the accepted map, the inner value of the optional inside the result.
    RegistryResult<void> saved = save_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA, **shown);
    if (!saved) log::error(kTarget, "Cannot save settings: {}", saved.error().message());
}

ProgramEnd run_program(std::span<const std::string> arguments) {
    CommandLine line = parse_command_line(arguments);
    ProgramEnd end;
    Result<void> result;
    // Nothing may leave the main thread either (memory running out, say). The loop and the
    // App stay in `end`, out of the unwinding, for the end of the process.
    try {
        // Settings mode returns status 0 even when the dialog or the save failed, since those
        // errors are only logged. A missing preview handle gives status 1 without a standard error
        // line.
        switch (line.mode) {
            case Mode::Settings:
                run_settings_mode();
                return end;
            case Mode::Preview:
                if (!line.preview_handle) {
                    log::error(kTarget, "Preview mode requires window handle");
                    end.status = 1;
                    return end;
                }
                result = run_preview(end, arguments, *line.preview_handle);
                break;
            case Mode::File: result = run_file(end, arguments, line.clock_path); break;
            case Mode::Screensaver: result = run_screensaver(end, arguments); break;
        }
    } catch (const std::exception& error) {
        // The message of any escaped exception becomes the run's error, so it reaches the same
        // report as ordinary errors.
        result = make_error(fmt::format("the program stopped: {}", error.what()));
    } catch (...) {
        result = make_error("the program stopped: unknown exception");
    }
    if (result) return end;
    // Invalid UTF-8 in the error text is replaced before it is written.
    std::string text = fmt::format("Error: {}\n", win32::replace_invalid_utf8(result.error()));
    std::fwrite(text.data(), 1, text.size(), stderr);
    end.status = 1;
    return end;
}

}  // namespace vantorell
