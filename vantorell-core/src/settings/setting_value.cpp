/*
 * Reads typed values out of a SettingValue and turns user text into one for a given SettingDef.
 * parse_setting_value picks a parser by the kind of the definition's default and reuses the
 * trimming text parsers. kind_description names the expected form for warnings, and debug_string
 * renders values for log messages.
 */
#include "settings/setting_value.h"

#include <fmt/format.h>

namespace vantorell {
namespace {

// Copies the alternative out when the variant holds T; asking a value for another kind gives
// nothing instead of throwing.
template <class T, class Payload>
std::optional<T> get_if(const Payload& payload) {
    if (const T* v = std::get_if<T>(&payload)) return *v;
    return std::nullopt;
}

}  // namespace

std::optional<bool> SettingValue::as_bool() const { return get_if<bool>(payload_); }
std::optional<Rgb> SettingValue::as_color() const { return get_if<Rgb>(payload_); }
std::optional<TimeFormat> SettingValue::as_time_format() const {
    return get_if<TimeFormat>(payload_);
}
std::optional<std::int32_t> SettingValue::as_number() const {
    return get_if<std::int32_t>(payload_);
}

std::optional<SettingValue> parse_setting_value(const SettingDef& def, std::string_view text) {
    switch (def.kind()) {
        case SettingKind::Boolean:
            // Taken as written: no trimming, case matters.
            if (text == "true") return SettingValue::boolean(true);
            if (text == "false") return SettingValue::boolean(false);
            return std::nullopt;
        case SettingKind::Color:
            if (std::optional<Rgb> rgb = parse_color(text)) return SettingValue::color(*rgb);
            return std::nullopt;
        case SettingKind::TimeFormat:
            if (std::optional<TimeFormat> f = parse_time_format(text))
                return SettingValue::time_format(*f);
            return std::nullopt;
        // Both bounds are inclusive: with minimum 1 and maximum 60, "60" is kept, while "61" or
        // "abc" give nothing.
        case SettingKind::Number:
            if (std::optional<std::int32_t> n = parse_int(text);
                n && *n >= def.minimum && *n <= def.maximum)
                return SettingValue::number(*n);
            return std::nullopt;
    }
    // Reached only for a kind outside the four listed.
    return std::nullopt;
}

std::string kind_description(const SettingDef& def) {
    switch (def.kind()) {
        case SettingKind::Boolean: return "true or false";
        case SettingKind::Color: return "a color like #rrggbb";
        case SettingKind::TimeFormat: return "auto, 12 or 24";
        case SettingKind::Number:
            return fmt::format("a whole number from {} to {}", def.minimum, def.maximum);
    }
    return {};
}

std::string debug_string(TimeFormat format) {
    switch (format) {
        case TimeFormat::Auto: return "Auto";
        case TimeFormat::Hours12: return "Hours12";
        case TimeFormat::Hours24: return "Hours24";
    }
    return {};
}

std::string debug_string(const SettingValue& value) {
    if (auto b = value.as_bool()) return fmt::format("Boolean({})", *b);
    // fmt prints the uint8_t channels as numbers, giving Color((255, 0, 0)).
    if (auto c = value.as_color()) return fmt::format("Color(({}, {}, {}))", c->r, c->g, c->b);
    if (auto f = value.as_time_format()) return fmt::format("TimeFormat({})", debug_string(*f));
    // Number is the one alternative left after the three checks above.
    return fmt::format("Number({})", *value.as_number());
}

}  // namespace vantorell
