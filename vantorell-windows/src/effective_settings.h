#pragma once

#include <span>
#include <string>

#include "settings/settings_map.h"

namespace vantorell {

// The settings of a run that shows the clock: the built-in clock's stored values, the
// command line's overrides over them, the defaults for what is still missing, and the
// system's 12- or 24-hour choice in place of Auto.
SettingsMap effective_settings(std::span<const std::string> arguments);

}  // namespace vantorell
