#pragma once

// The face's `option` tags and how the run's settings override them.

#include <optional>
#include <string>
#include <vector>

#include "settings/setting_value.h"
#include "settings/settings_map.h"
#include "svg/xml/xml_document.h"

namespace vantorell {

struct DeclaredOption {
    std::string name;
    SettingValue value;
    friend bool operator==(const DeclaredOption&, const DeclaredOption&) = default;
};

// Nothing, silently, for a child that is not an `option` tag; nothing with a warning for a
// faulty one.
std::optional<DeclaredOption> parse_option(const xml::Document& doc, xml::NodeId child);

// Every valid `option` tag of every metadata element, in document order, duplicates kept.
std::vector<DeclaredOption> declared_options(const xml::Document& doc);

// The declared options with the values in force: a setting of the same name and kind
// replaces the declared value; a time-format setting replaces a number option.
std::vector<DeclaredOption> apply_setting_overrides(std::vector<DeclaredOption> declared,
                                                    const SettingsMap& settings);

// The options map that every formula of the face is compiled against; a later declaration
// of the same name wins.
SettingsMap build_options_map(const std::vector<DeclaredOption>& options);

}  // namespace vantorell
