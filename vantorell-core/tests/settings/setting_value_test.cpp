/*
 * Checks how setting definitions turn argument text into typed values, how each kind is described
 * to the user, and the debug text of values. The kind of each definition's default decides which
 * text form applies, so the same text can be taken by one definition and refused by another. For
 * numbers, the definition's minimum and maximum bound the accepted value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/setting_value.h"

namespace vantorell {
namespace {

// A number definition with an inclusive range of 50 to 100 and a default inside it.
constexpr SettingDef kSize{.key = "size", .label = "Size, %",
                           .default_ = SettingValue::number(90), .minimum = 50, .maximum = 100};
constexpr SettingDef kSeconds{.key = "seconds", .label = "Seconds",
                              .default_ = SettingValue::boolean(true)};
constexpr SettingDef kColor{.key = "color1", .label = "Color 1",
                            .default_ = SettingValue::color(Rgb{255, 0, 0})};
constexpr SettingDef kHours{.key = "hours", .label = "Hours",
                            .default_ = SettingValue::time_format(TimeFormat::Auto)};

TEST(ParseSettingValue, NumberWithinTheDefsRangeInclusive) {
    // Blanks, a leading plus and leading zeros are all accepted, so "+060" reads as 60 and passes;
    // "49", "101" and "-50" lie outside the range and are refused like text that is no number.
    const std::pair<std::string, std::optional<SettingValue>> cases[] = {
        {"50", SettingValue::number(50)}, {"100", SettingValue::number(100)},
        {" 75 ", SettingValue::number(75)}, {"+060", SettingValue::number(60)},
        {"49", std::nullopt},             {"101", std::nullopt},
        {"abc", std::nullopt},            {"-50", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // The streamed text names the failing input, since every case shares one assertion.
        EXPECT_EQ(parse_setting_value(kSize, text), expected) << "text: '" << text << "'";
    }
}

TEST(ParseSettingValue, BooleanIsExactAndUntrimmed) {
    EXPECT_EQ(parse_setting_value(kSeconds, "true"), SettingValue::boolean(true));
    EXPECT_EQ(parse_setting_value(kSeconds, "false"), SettingValue::boolean(false));
    // Truth values are compared exactly: no trimming, no case folding, no numeric forms, and the
    // empty text is refused.
    for (const char* text : {"true ", " true", "True", "TRUE", "1", "0", "yes", ""}) {
        EXPECT_EQ(parse_setting_value(kSeconds, text), std::nullopt) << "text: '" << text << "'";
    }
}

TEST(ParseSettingValue, OtherKindsIgnoreSurroundingBlanksAndKeepTheirKind) {
    // Unlike truth values, colour and time-format texts are trimmed before they are read.
    EXPECT_EQ(parse_setting_value(kColor, " #00ff00 "), SettingValue::color(Rgb{0, 255, 0}));
    EXPECT_EQ(parse_setting_value(kColor, "green"), std::nullopt);
    // " 24 " trims to "24" and gives Hours24; "13" is none of auto, 12 or 24.
    EXPECT_EQ(parse_setting_value(kHours, " 24 "), SettingValue::time_format(TimeFormat::Hours24));
    EXPECT_EQ(parse_setting_value(kHours, "auto"), SettingValue::time_format(TimeFormat::Auto));
    EXPECT_EQ(parse_setting_value(kHours, "13"), std::nullopt);
    // A colour text is not a number, nor a number text a truth value.
    EXPECT_EQ(parse_setting_value(kSize, "#000064"), std::nullopt);
    // "100" is a valid number, but the boolean definition picks the truth-value form, which
    // refuses it.
    EXPECT_EQ(parse_setting_value(kSeconds, "100"), std::nullopt);
}

TEST(KindDescription, PerKind) {
    // These phrases are the ones placed after "needs" in the warnings for refused arguments.
    EXPECT_EQ(kind_description(kSeconds), "true or false");
    EXPECT_EQ(kind_description(kColor), "a color like #rrggbb");
    EXPECT_EQ(kind_description(kHours), "auto, 12 or 24");
    EXPECT_EQ(kind_description(kSize), "a whole number from 50 to 100");
    // A range reaching the smallest 32-bit value checks that both bounds are printed in full with
    // their sign.
    constexpr SettingDef negative{.key = "offset", .label = "Offset",
                                  .default_ = SettingValue::number(0), .minimum = -2147483648LL,
                                  .maximum = -1};
    EXPECT_EQ(kind_description(negative), "a whole number from -2147483648 to -1");
}

// Values print as the kind name with the payload in parentheses; a colour's channels appear in
// decimal inside a second pair.
TEST(DebugString, Forms) {
    EXPECT_EQ(debug_string(TimeFormat::Auto), "Auto");
    EXPECT_EQ(debug_string(TimeFormat::Hours12), "Hours12");
    EXPECT_EQ(debug_string(TimeFormat::Hours24), "Hours24");
    EXPECT_EQ(debug_string(SettingValue::boolean(true)), "Boolean(true)");
    EXPECT_EQ(debug_string(SettingValue::boolean(false)), "Boolean(false)");
    EXPECT_EQ(debug_string(SettingValue::time_format(TimeFormat::Hours12)), "TimeFormat(Hours12)");
    EXPECT_EQ(debug_string(SettingValue::number(90)), "Number(90)");
    EXPECT_EQ(debug_string(SettingValue::number(-5)), "Number(-5)");
    EXPECT_EQ(debug_string(SettingValue::color(Rgb{255, 0, 0})), "Color((255, 0, 0))");
    EXPECT_EQ(debug_string(SettingValue::color(Rgb{0, 128, 7})), "Color((0, 128, 7))");
}

TEST(SettingValue, KindAndAccessors) {
    SettingValue n = SettingValue::number(3);
    EXPECT_EQ(n.kind(), SettingKind::Number);
    // Each accessor gives the payload only for its own kind and nothing for any other.
    EXPECT_EQ(n.as_number(), 3);
    EXPECT_EQ(n.as_bool(), std::nullopt);
    EXPECT_EQ(SettingValue::color(Rgb{1, 2, 3}).as_color(), (Rgb{1, 2, 3}));
    EXPECT_EQ(SettingValue::time_format(TimeFormat::Hours12).as_time_format(),
              TimeFormat::Hours12);
    // Same payload, different kind: not equal.
    EXPECT_NE(SettingValue::number(1), SettingValue::boolean(true));
    // A definition's default_value and kind both come from its default_ member.
    EXPECT_EQ(kSize.default_value(), SettingValue::number(90));
    EXPECT_EQ(kSize.kind(), SettingKind::Number);
}

}  // namespace
}  // namespace vantorell
