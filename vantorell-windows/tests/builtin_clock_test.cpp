/*
 * Pins the built-in clock's constants and settings schema, and checks how command-line overrides
 * are read against that schema and merged with stored values. The BuiltinOverrides fixture
 * captures log output, so each test compares the warnings its parses produced. One test clears the
 * capture between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin_clock.h"
#include "log/capture.h"
#include "settings/settings_map.h"

namespace vantorell {
namespace {

TEST(BuiltinClock, Constants) {
    EXPECT_EQ(CLOCK_NAME, "Brimcove");
    EXPECT_EQ(CLOCK_NAME.size(), 8u);
    EXPECT_EQ(PROGRAM_VERSION, "2.6.0-5");
    EXPECT_EQ(UPDATE_INTERVAL_MS, 1000u);
}

TEST(BuiltinClock, SchemaInDialogOrder) {
    struct Row {
        const char* key;
        const char* label;
        SettingValue default_value;
    };
    // Expected rows in the order the dialog shows them, which is not key order.
    const Row rows[] = {
        {"backgroundcolor", "Background color", SettingValue::color(Rgb{0, 0, 0})},
        {"seconds", "Seconds", SettingValue::boolean(true)},
        {"glass", "Glass", SettingValue::boolean(true)},
        {"ring", "Ring", SettingValue::boolean(true)},
        {"color1", "Color 1", SettingValue::color(Rgb{255, 0, 0})},
        {"color2", "Color 2", SettingValue::color(Rgb{255, 255, 0})},
        {"size", "Size, %", SettingValue::number(90)},
    };
    ASSERT_EQ(BUILTIN_CLOCK_SCHEMA.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(BUILTIN_CLOCK_SCHEMA[i].key, rows[i].key);
        EXPECT_EQ(BUILTIN_CLOCK_SCHEMA[i].label, rows[i].label);
        EXPECT_EQ(BUILTIN_CLOCK_SCHEMA[i].default_value(), rows[i].default_value) << rows[i].key;
    }
    // Index 6 is the size, the only number row; its range appears in kind_description and in the
    // warning text below.
    EXPECT_EQ(BUILTIN_CLOCK_SCHEMA[6].minimum, 50);
    EXPECT_EQ(BUILTIN_CLOCK_SCHEMA[6].maximum, 100);
    EXPECT_EQ(kind_description(BUILTIN_CLOCK_SCHEMA[6]), "a whole number from 50 to 100");
}

// Command-line overrides against the built-in schema.
class BuiltinOverrides : public ::testing::Test {
protected:
    SettingsMap parse(std::vector<std::string> arguments) {
        return parse_setting_args(arguments, BUILTIN_CLOCK_SCHEMA);
    }
    std::vector<std::string> warnings() const { return capture_.messages(log::Level::Warn); }
    log::LogCapture capture_;
};

TEST_F(BuiltinOverrides, ModeWordPassedOverAndTwoOptionsRead) {
    // The mode word /s is not an option and is skipped. The map holds only the two overrides, with
    // no defaults.
    SettingsMap map = parse({"/s", "--size", "80", "--seconds", "false"});
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.get("seconds"), SettingValue::boolean(false));
    EXPECT_EQ(map.get("size"), SettingValue::number(80));
    EXPECT_TRUE(warnings().empty());
}

TEST_F(BuiltinOverrides, SizeOutOfRangeOrMissingWarns) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--size", "40"}, std::vector<std::string>{"--size"}}) {
        capture_.clear();
        // A value below the minimum of 50 and a missing value both leave the map empty with the
        // same warning.
        EXPECT_TRUE(parse(arguments).empty());
        EXPECT_EQ(warnings(),
                  std::vector<std::string>{"--size needs a whole number from 50 to 100"});
    }
}

TEST_F(BuiltinOverrides, OptionAsValueIsRefusedAndItsValuePassedOver) {
    // --seconds is taken as the size's value and refused, and the "false" after it is not read
    // either, so exactly one warning appears.
    SettingsMap map = parse({"--size", "--seconds", "false"});
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(warnings(), std::vector<std::string>{"--size needs a whole number from 50 to 100"});
}

TEST_F(BuiltinOverrides, LaterSizeWinsAndBooleanIsCaseSensitive) {
    // Repeating an option replaces the earlier value without a warning.
    EXPECT_EQ(parse({"--size", "60", "--size", "70"}).get_number("size"), 70);
    EXPECT_TRUE(warnings().empty());
    // Only the exact words true and false count as booleans.
    EXPECT_TRUE(parse({"--seconds", "True"}).empty());
    EXPECT_EQ(warnings(), std::vector<std::string>{"--seconds needs true or false"});
}

TEST(BuiltinSettings, RegistryThenOverridesThenDefaults) {
    SettingsMap registry;
    registry.insert("size", SettingValue::number(60));
    registry.insert("glass", SettingValue::boolean(false));
    SettingsMap overrides;
    overrides.insert("size", SettingValue::number(80));

    // Overrides win key by key, keys found only in the registry stay, and nothing is filled from
    // the schema yet.
    SettingsMap merged = merge_settings(registry, overrides);
    EXPECT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged.get_bool("glass"), false);
    EXPECT_EQ(merged.get_number("size"), 80);

    // Defaults fill the five missing keys. Iteration runs in key order, not schema order.
    SettingsMap effective = apply_defaults(merged, BUILTIN_CLOCK_SCHEMA);
    std::vector<std::string> keys;
    for (const auto& [key, value] : effective) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"backgroundcolor", "color1", "color2", "glass",
                                              "ring", "seconds", "size"}));
    EXPECT_EQ(effective.get_color("backgroundcolor"), (Rgb{0, 0, 0}));
    EXPECT_EQ(effective.get_color("color1"), (Rgb{255, 0, 0}));
    EXPECT_EQ(effective.get_color("color2"), (Rgb{255, 255, 0}));
    EXPECT_EQ(effective.get_bool("ring"), true);
    EXPECT_EQ(effective.get_bool("seconds"), true);
    EXPECT_EQ(effective.get_bool("glass"), false);
    EXPECT_EQ(effective.get_number("size"), 80);
}

}  // namespace
}  // namespace vantorell
