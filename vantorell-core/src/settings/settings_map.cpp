/*
 * Keeps setting values by key and builds them up in layers. merge_settings lets one map override
 * another, apply_defaults fills in the schema keys a map lacks, and parse_setting_args reads
 * "--key value" pairs. resolve_time_format swaps Auto for the system's choice, so an Auto taken
 * from a default becomes concrete only if resolve_time_format runs after apply_defaults.
 */
#include "settings/settings_map.h"

#include "log/log.h"
#include "settings/system_time_format.h"

namespace vantorell {

std::optional<SettingValue> SettingsMap::get(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

std::optional<bool> SettingsMap::get_bool(std::string_view key) const {
    auto v = get(key);
    return v ? v->as_bool() : std::nullopt;
}

std::optional<Rgb> SettingsMap::get_color(std::string_view key) const {
    auto v = get(key);
    return v ? v->as_color() : std::nullopt;
}

std::optional<TimeFormat> SettingsMap::get_time_format(std::string_view key) const {
    auto v = get(key);
    return v ? v->as_time_format() : std::nullopt;
}

std::optional<std::int32_t> SettingsMap::get_number(std::string_view key) const {
    auto v = get(key);
    return v ? v->as_number() : std::nullopt;
}

// Looks up with the string_view, so a std::string is built only for a new key; an existing key's
// value is replaced.
void SettingsMap::insert(std::string_view key, SettingValue value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second = value;
    } else {
        entries_.emplace(std::string(key), value);
    }
}

SettingsMap merge_settings(SettingsMap base, SettingsMap overrides) {
    for (const auto& [key, value] : overrides) base.insert(key, value);
    return base;
}

// Only absent keys get defaults; keys the schema does not list are kept as they are.
SettingsMap apply_defaults(SettingsMap map, SettingsSchema schema) {
    for (const SettingDef& def : schema)
        if (!map.contains(def.key)) map.insert(def.key, def.default_value());
    return map;
}

SettingsMap resolve_time_format(SettingsMap map) {
    SettingsMap resolved;
    for (const auto& [key, value] : map) {
        // Asked again for every Auto value: nothing is cached.
        if (value.as_time_format() == TimeFormat::Auto) {
            resolved.insert(key, SettingValue::time_format(system_time_format()));
        } else {
            resolved.insert(key, value);
        }
    }
    return resolved;
}

namespace {

// Matches the text after "--" to a key exactly, case included; the first definition with that key
// wins.
const SettingDef* option_def(std::string_view argument, SettingsSchema schema) {
    if (!argument.starts_with("--")) return nullptr;
    std::string_view key = argument.substr(2);
    for (const SettingDef& def : schema)
        if (def.key == key) return &def;
    return nullptr;
}

}  // namespace

// Anything that is not a known option is skipped, and a later repeat of a key overwrites an
// earlier one: "--size 90 x --size 40" gives size 40.
SettingsMap parse_setting_args(std::span<const std::string> arguments, SettingsSchema schema) {
    SettingsMap result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const SettingDef* def = option_def(option, schema);
        if (!def) continue;
        // The next argument is the value whatever it looks like, and is used up.
        std::optional<SettingValue> value;
        // The ++i uses up the value even when it fails to parse, so "--size --bold" never reads
        // "--bold" again as an option.
        if (i + 1 < arguments.size()) value = parse_setting_value(*def, arguments[++i]);
        if (value) {
            result.insert(def->key, *value);
        } else {
            log::warn("vantorell_core::settings", "{} needs {}", option, kind_description(*def));
        }
    }
    return result;
}

}  // namespace vantorell
