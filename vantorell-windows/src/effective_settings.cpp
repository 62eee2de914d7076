/*
 * Layers the shown clock's settings: stored values first, command-line overrides merged over them,
 * schema defaults filled in, then Auto resolved to a concrete time format.
 */
#include "effective_settings.h"

#include "builtin_clock.h"
#include "settings_store.h"

namespace vantorell {

SettingsMap effective_settings(std::span<const std::string> arguments) {
    SettingsMap stored = load_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA);
    SettingsMap overrides = parse_setting_args(arguments, BUILTIN_CLOCK_SCHEMA);
    SettingsMap merged = merge_settings(std::move(stored), std::move(overrides));
    return resolve_time_format(apply_defaults(std::move(merged), BUILTIN_CLOCK_SCHEMA));
}

}  // namespace vantorell
