#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "settings/rgb.h"
#include "settings/unicode_whitespace.h"

namespace vantorell {

enum class TimeFormat { Auto, Hours12, Hours24 };

// The kinds of setting, in variant order.
enum class SettingKind { Boolean, Color, TimeFormat, Number };

// A tagged setting value; small and freely copied.
class SettingValue {
public:
    static constexpr SettingValue boolean(bool v) {
        return SettingValue(Payload(std::in_place_index<0>, v));
    }
    static constexpr SettingValue color(Rgb v) {
        return SettingValue(Payload(std::in_place_index<1>, v));
    }
    static constexpr SettingValue time_format(TimeFormat v) {
        return SettingValue(Payload(std::in_place_index<2>, v));
    }
    static constexpr SettingValue number(std::int32_t v) {
        return SettingValue(Payload(std::in_place_index<3>, v));
    }

    constexpr SettingKind kind() const { return static_cast<SettingKind>(payload_.index()); }

    std::optional<bool> as_bool() const;
    std::optional<Rgb> as_color() const;
    std::optional<TimeFormat> as_time_format() const;
    std::optional<std::int32_t> as_number() const;

    friend bool operator==(const SettingValue&, const SettingValue&) = default;

private:
    using Payload = std::variant<bool, Rgb, TimeFormat, std::int32_t>;
    explicit constexpr SettingValue(Payload p) : payload_(p) {}
    Payload payload_;
};

// One setting of a clock: its kind with default (and range for numbers), key and label.
struct SettingDef {
    std::string_view key;
    std::string_view label;
    SettingValue default_;
    std::int32_t minimum = 0;  // Number only, inclusive
    std::int32_t maximum = 0;  // Number only, inclusive

    constexpr SettingKind kind() const { return default_.kind(); }
    constexpr SettingValue default_value() const { return default_; }
};

// A clock's settings in dialog, saving and defaults order; keys are unique.
using SettingsSchema = std::span<const SettingDef>;

// Text forms. All pure; none logs.
std::optional<Rgb> parse_color(std::string_view text);
std::string format_color(Rgb rgb);
std::optional<TimeFormat> parse_time_format(std::string_view text);
std::optional<std::int32_t> parse_int(std::string_view text);
std::optional<SettingValue> parse_setting_value(const SettingDef& def, std::string_view text);
std::string kind_description(const SettingDef& def);

// Debug forms, as written into log messages: "Hours12", "Number(90)", "Color((255, 0, 0))".
std::string debug_string(TimeFormat format);
std::string debug_string(const SettingValue& value);

}  // namespace vantorell
