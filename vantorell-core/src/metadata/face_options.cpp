/*
 * Reads the face's option tags into named values, lets the run's settings override them, and
 * builds the map that formulas are compiled against. A value is parsed from text in a fixed order:
 * the two booleans, then a colour if the text starts with '#', then a whole number. An override
 * keeps the declared kind, except that a 12- or 24-hour time format may replace a number. Any
 * other mismatch is warned about and the declared value is kept.
 */
#include "metadata/face_options.h"

#include "log/log.h"
#include "metadata/formula/formula.h"
#include "metadata/metadata_walk.h"
#include "metadata/parser_target.h"

namespace vantorell {

namespace {

std::optional<SettingValue> option_value(std::string_view written) {
    const std::string_view value = trim_unicode_whitespace(written);
    if (value == "false") return SettingValue::boolean(false);
    if (value == "true") return SettingValue::boolean(true);
    // A '#' text that is no colour falls through to parse_int and, if that fails too, is refused.
    if (value.starts_with('#')) {
        if (const auto color = parse_color(value)) return SettingValue::color(*color);
    }
    if (const auto number = parse_int(value)) return SettingValue::number(*number);
    return std::nullopt;
}

bool same_kind(const SettingValue& a, const SettingValue& b) { return a.kind() == b.kind(); }

}  // namespace

std::optional<DeclaredOption> parse_option(const xml::Document& doc, xml::NodeId child) {
    if (!is_element_named(doc, child, "option")) return std::nullopt;
    const auto name = doc.attribute_value(child, "name");
    if (!name) {
        log::warn(PARSER_TARGET, "Option ignored: it has no name");
        return std::nullopt;
    }
    const auto written = doc.attribute_value(child, "value");
    if (!written) {
        log::warn(PARSER_TARGET, "Option {} ignored: it has no value", *name);
        return std::nullopt;
    }
    const auto value = option_value(*written);
    if (!value) {
        log::warn(PARSER_TARGET,
                  "Option {} ignored: its value {} must be true, false, #rrggbb or a whole number",
                  *name, quoted_literal(*written));
        return std::nullopt;
    }
    return DeclaredOption{std::string(*name), *value};
}

std::vector<DeclaredOption> declared_options(const xml::Document& doc) {
    std::vector<DeclaredOption> options;
    MetadataChildWalk walk(doc);
    while (const auto child = walk.next_metadata_child()) {
        if (auto option = parse_option(doc, *child)) options.push_back(std::move(*option));
    }
    return options;
}

std::vector<DeclaredOption> apply_setting_overrides(std::vector<DeclaredOption> declared,
                                                    const SettingsMap& settings) {
    for (DeclaredOption& option : declared) {
        const auto setting = settings.get(option.name);
        if (!setting) continue;
        if (const auto format = setting->as_time_format()) {
            // Auto is refused here because it does not stand for 12 or 24 hours on its own.
            if (*format == TimeFormat::Auto) {
                log::warn(PARSER_TARGET,
                          "Setting {} = auto ignored: the settings give the time format of the "
                          "system in its place",
                          option.name);
                continue;
            }
            // A 12- or 24-hour format replaces a number option; formulas later read it as the
            // integer 12 or 24.
            if (option.value.kind() == SettingKind::Number) {
                option.value = *setting;
                continue;
            }
        } else if (same_kind(*setting, option.value)) {
            option.value = *setting;
            continue;
        }
        log::warn(PARSER_TARGET, "Setting {} = {} ignored: the clock declares it as {}", option.name,
                  debug_string(*setting), debug_string(option.value));
    }
    // Declared order and duplicates are kept, and each duplicate gets the same override.
    return declared;
}

SettingsMap build_options_map(const std::vector<DeclaredOption>& options) {
    SettingsMap map;
    for (const DeclaredOption& option : options) map.insert(option.name, option.value);
    return map;
}

}  // namespace vantorell
