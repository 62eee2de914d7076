/*
 * Loads and saves a clock's settings as values of one registry key under the current user. Loading
 * opens the key read-only and decodes each schema setting's value by the setting's kind. REG_DWORD
 * or big-endian DWORD bytes become booleans and range-checked numbers, and text values are parsed
 * as colours or time formats. Saving creates the key if needed and walks the schema in order,
 * writing the settings the map holds and deleting the values of those it lacks, where a value
 * already gone counts as deleted. Any value that fails to decode is dropped rather than reported.
 */
#include "settings_store.h"

#include <fmt/format.h>

namespace vantorell {
namespace {

using namespace win32;

// Accepts only exactly 4 bytes typed REG_DWORD or REG_DWORD_BIG_ENDIAN and reinterprets the bits
// as signed, so bytes FF FF FF FF give -1, and 01 00 00 00 (little-endian) or 00 00 00 01
// (big-endian) give 1.
std::optional<std::int32_t> read_dword(const RegistryValue& value) {
    if (value.data.size() != 4) return std::nullopt;
    const auto& b = value.data;
    std::uint32_t bits = 0;
    if (value.type == REG_DWORD) {
        // The top byte is widened to uint32_t first so that shifting a byte of 0x80 or more into
        // bit 31 is not done on a signed int.
        bits = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
    } else if (value.type == REG_DWORD_BIG_ENDIAN) {
        bits = b[3] | (b[2] << 8) | (b[1] << 16) | (std::uint32_t(b[0]) << 24);
    } else {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(bits);
}

std::optional<SettingValue> decode(const SettingDef& def, const RegistryValue& value) {
    switch (def.kind()) {
        case SettingKind::Boolean:
            // Any non-zero number is true, so a stored 2 or -1 both load as true.
            if (auto number = read_dword(value)) return SettingValue::boolean(*number != 0);
            return std::nullopt;
        case SettingKind::Number:
            // The range is inclusive on both ends: with minimum 0 and maximum 59, a stored 60 is
            // dropped and the setting stays unset.
            if (auto number = read_dword(value);
                number && *number >= def.minimum && *number <= def.maximum)
                return SettingValue::number(*number);
            return std::nullopt;
        case SettingKind::Color: {
            // to_text fails for non-text types, so a colour stored as a DWORD is dropped, not
            // misread.
            RegistryResult<std::string> text = value.to_text();
            if (!text) return std::nullopt;
            if (auto color = parse_color(text.value())) return SettingValue::color(*color);
            return std::nullopt;
        }
        case SettingKind::TimeFormat: {
            RegistryResult<std::string> text = value.to_text();
            if (!text) return std::nullopt;
            if (auto format = parse_time_format(text.value()))
                return SettingValue::time_format(*format);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Auto, and any value outside the enum, is written as "auto".
std::string_view time_format_text(TimeFormat format) {
    switch (format) {
        case TimeFormat::Hours12: return "12";
        case TimeFormat::Hours24: return "24";
        case TimeFormat::Auto: break;
    }
    return "auto";
}

// The codes that say the value or a key on its path is absent, so deleting an already missing
// setting is not treated as a failure.
bool means_not_there(LSTATUS code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
           code == ERROR_INVALID_DRIVE || code == ERROR_BAD_NETPATH ||
           code == ERROR_BAD_NET_NAME;
}

RegistryResult<void> write_setting(const RegistryKey& key, std::string_view name,
                                   const SettingValue& value) {
    switch (value.kind()) {
        case SettingKind::Boolean: return key.write_dword(name, *value.as_bool() ? 1 : 0);
        case SettingKind::Color: return key.write_text(name, format_color(*value.as_color()));
        case SettingKind::TimeFormat:
            return key.write_text(name, time_format_text(*value.as_time_format()));
        case SettingKind::Number:
            // The cast keeps the bits, so -1 is stored as 0xFFFFFFFF and read_dword turns it back
            // into -1.
            return key.write_dword(name, static_cast<std::uint32_t>(*value.as_number()));
    }
    // Reached only for a kind outside the enum; it reports success without writing.
    return {};
}

}  // namespace

std::string settings_key_path(std::string_view clock_name) {
    return fmt::format("{}\\{}", REGISTRY_PREFIX, clock_name);
}

std::optional<std::pair<std::string, SettingValue>> read_setting(const RegistryKey& key,
                                                                 const SettingDef& def) {
    // def.key serves as both the registry value name and the map key; a missing value and a
    // refused read both end as nullopt.
    RegistryResult<RegistryValue> value = key.read_value(def.key);
    if (!value) return std::nullopt;
    std::optional<SettingValue> setting = decode(def, value.value());
    if (!setting) return std::nullopt;
    return std::pair{std::string(def.key), *setting};
}

SettingsMap load_settings(std::string_view clock_name, SettingsSchema schema) {
    SettingsMap map;
    // Opening rather than creating means a clock that was never saved yields an empty map and
    // leaves no key behind.
    RegistryResult<RegistryKey> key = RegistryKey::open(
        RegistryKey::current_user(), settings_key_path(clock_name), 0, KEY_READ);
    if (!key) return map;
    for (const SettingDef& def : schema) {
        if (auto setting = read_setting(key.value(), def))
            map.insert(setting->first, setting->second);
    }
    return map;
}

RegistryResult<void> save_settings(std::string_view clock_name, SettingsSchema schema,
                                   const SettingsMap& map) {
    // KEY_ALL_ACCESS is requested because the loop both sets values (KEY_SET_VALUE) and deletes
    // them.
    auto created = RegistryKey::create(RegistryKey::current_user(),
                                       settings_key_path(clock_name), REG_OPTION_NON_VOLATILE,
                                       KEY_ALL_ACCESS);
    // The WindowsError converts into a failed RegistryResult<void>.
    if (!created) return created.error();
    // A reference into created, which owns the handle until the function returns.
    const RegistryKey& key = created.value().first;
    for (const SettingDef& def : schema) {
        std::optional<SettingValue> value = map.get(def.key);
        // Default-constructed as success; each branch below overwrites it.
        RegistryResult<void> done;
        if (value) {
            done = write_setting(key, def.key, *value);
        } else {
            done = key.delete_value(def.key);
            // A value that is already gone counts as deleted, so saving the same map twice
            // succeeds.
            if (!done && means_not_there(done.error().code)) done = {};
        }
        // The first failure ends the save; values written or deleted earlier in schema order stay
        // as they are.
        if (!done) return done;
    }
    return {};
}

}  // namespace vantorell
