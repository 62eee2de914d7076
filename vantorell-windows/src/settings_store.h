#pragma once

// Each clock's settings in the current user's registry: the key "Software\Vantorell\<clock>",
// one value per setting named by its key. Booleans and numbers are REG_DWORD, colours and
// time formats REG_SZ texts. Nothing here logs.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "registry_key.h"
#include "settings/settings_map.h"

namespace vantorell {

inline constexpr std::string_view REGISTRY_PREFIX = "Software\\Vantorell";

// "Software\Vantorell\<clock name>".
std::string settings_key_path(std::string_view clock_name);

// The stored values of the schema's settings that are valid; an unopenable key or an
// unreadable, mistyped, wrongly sized or out-of-range value is left out. Never fails.
SettingsMap load_settings(std::string_view clock_name, SettingsSchema schema);

// One def's stored value, when there is a valid one.
std::optional<std::pair<std::string, SettingValue>> read_setting(const RegistryKey& key,
                                                                 const SettingDef& def);

// Writes each schema setting that the map holds and deletes the value of each it lacks, in
// schema order; the first failure stops the save and is the result, what was done before it
// staying done.
RegistryResult<void> save_settings(std::string_view clock_name, SettingsSchema schema,
                                   const SettingsMap& map);

}  // namespace vantorell
