#pragma once

// The built-in clock: its name, the program's version and notice, the tick period, the face
// and its settings schema.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "assets/brimcove_svg.h"

#include "settings/setting_value.h"

namespace vantorell {

inline constexpr std::string_view CLOCK_NAME = "Brimcove";
inline constexpr std::string_view PROGRAM_VERSION = "2.6.0-5";
inline constexpr std::uint32_t UPDATE_INTERVAL_MS = 1000;
// The maker's one-line notice under the version in the settings dialog (22 bytes of UTF-8).
inline constexpr std::string_view NOTICE_LINE = "\u00a9 2026 Vantorell Labs";
// What a screensaver host lists the program as.
inline constexpr std::string_view SCREENSAVER_DESCRIPTION = "Vantorell - Brimcove";

// The built-in face; each run that shows it copies it.
inline const std::span<const std::uint8_t>& BUILTIN_CLOCK_SVG = assets::brimcove_svg;

namespace builtin_clock_detail {
inline constexpr std::array<SettingDef, 7> kSchema = {{
    {.key = "backgroundcolor", .label = "Background color",
     .default_ = SettingValue::color(Rgb{0x00, 0x00, 0x00})},
    {.key = "seconds", .label = "Seconds", .default_ = SettingValue::boolean(true)},
    {.key = "glass", .label = "Glass", .default_ = SettingValue::boolean(true)},
    {.key = "ring", .label = "Ring", .default_ = SettingValue::boolean(true)},
    {.key = "color1", .label = "Color 1", .default_ = SettingValue::color(Rgb{0xff, 0x00, 0x00})},
    {.key = "color2", .label = "Color 2", .default_ = SettingValue::color(Rgb{0xff, 0xff, 0x00})},
    {.key = "size", .label = "Size, %", .default_ = SettingValue::number(90), .minimum = 50,
     .maximum = 100},
}};
}  // namespace builtin_clock_detail

// Dialog rows, saving and filling in defaults follow this order.
inline constexpr SettingsSchema BUILTIN_CLOCK_SCHEMA{builtin_clock_detail::kSchema};

}  // namespace vantorell
