#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/setting_value.h"

namespace vantorell {

// Setting key to value, ordered by the keys' bytes; an absent key means the default applies.
class SettingsMap {
public:
    using Entries = std::map<std::string, SettingValue, std::less<>>;

    std::optional<SettingValue> get(std::string_view key) const;
    std::optional<bool> get_bool(std::string_view key) const;
    std::optional<Rgb> get_color(std::string_view key) const;
    std::optional<TimeFormat> get_time_format(std::string_view key) const;
    std::optional<std::int32_t> get_number(std::string_view key) const;
    void insert(std::string_view key, SettingValue value);

    bool contains(std::string_view key) const { return entries_.find(key) != entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }

    friend bool operator==(const SettingsMap&, const SettingsMap&) = default;

private:
    Entries entries_;
};

SettingsMap merge_settings(SettingsMap base, SettingsMap overrides);
SettingsMap apply_defaults(SettingsMap map, SettingsSchema schema);
SettingsMap resolve_time_format(SettingsMap map);
// The "--key value" overrides among the arguments after the program name.
SettingsMap parse_setting_args(std::span<const std::string> arguments, SettingsSchema schema);

}  // namespace vantorell
