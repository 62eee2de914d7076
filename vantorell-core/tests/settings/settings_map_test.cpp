/*
 * Tests SettingsMap, a store of typed setting values keyed by exact strings, and the functions
 * that build one: parse_setting_args reads "--key value" pairs against a schema, merge_settings
 * layers overrides on a base, apply_defaults fills keys from the schema, and resolve_time_format
 * replaces Auto with the system's choice. Iteration runs in byte order of keys, so expected key
 * lists put upper case first. Warnings for refused arguments are gathered by LogCapture and
 * checked by text and target.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "log/capture.h"
#include "settings/settings_map.h"
#include "win32_standins/locale_info.h"

namespace vantorell {
namespace {

// The schema's definitions; only size has a range, and its refusal warnings quote that range.
constexpr std::array<SettingDef, 4> kDefs = {{
    {.key = "color", .label = "Color", .default_ = SettingValue::color(Rgb{1, 2, 3})},
    {.key = "hours", .label = "Hours", .default_ = SettingValue::time_format(TimeFormat::Auto)},
    {.key = "size", .label = "Size", .default_ = SettingValue::number(90), .minimum = 50,
     .maximum = 100},
    {.key = "visible", .label = "Visible", .default_ = SettingValue::boolean(true)},
}};
constexpr SettingsSchema kSchema{kDefs};

// Lists the keys in iteration order, so one comparison checks both the key set and its ordering.
std::vector<std::string> keys(const SettingsMap& map) {
    std::vector<std::string> out;
    for (const auto& [key, value] : map) out.push_back(key);
    return out;
}

// Each typed getter answers only when the key is present and its value has that getter's kind.
TEST(SettingsMap, TypedAccessorsGiveNothingForAbsentKeysAndOtherKinds) {
    SettingsMap map;
    map.insert("b", SettingValue::boolean(false));
    map.insert("c", SettingValue::color(Rgb{9, 8, 7}));
    map.insert("n", SettingValue::number(-4));
    map.insert("t", SettingValue::time_format(TimeFormat::Hours12));

    EXPECT_EQ(map.get("n"), SettingValue::number(-4));
    EXPECT_EQ(map.get("missing"), std::nullopt);
    EXPECT_EQ(map.get("N"), std::nullopt);  // case matters
    EXPECT_EQ(map.get_bool("b"), false);
    EXPECT_EQ(map.get_color("c"), (Rgb{9, 8, 7}));
    EXPECT_EQ(map.get_number("n"), -4);
    EXPECT_EQ(map.get_time_format("t"), TimeFormat::Hours12);
    // A present key of another kind gives nothing rather than a converted value.
    EXPECT_EQ(map.get_bool("n"), std::nullopt);
    EXPECT_EQ(map.get_color("b"), std::nullopt);
    EXPECT_EQ(map.get_number("t"), std::nullopt);
    EXPECT_EQ(map.get_time_format("c"), std::nullopt);
    EXPECT_EQ(map.get_number("missing"), std::nullopt);
}

// Inserting an existing key replaces its value whatever the kinds, so three keys remain; byte
// order puts "Zeta" before "alpha".
TEST(SettingsMap, InsertReplacesAndKeepsByteOrder) {
    SettingsMap map;
    map.insert("size", SettingValue::number(60));
    map.insert("Zeta", SettingValue::boolean(true));
    map.insert("alpha", SettingValue::boolean(true));
    map.insert("size", SettingValue::boolean(false));  // any kind replaces
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.get("size"), SettingValue::boolean(false));
    EXPECT_EQ(keys(map), (std::vector<std::string>{"Zeta", "alpha", "size"}));
}

TEST(MergeSettings, OverridesWinAndBaseKeysStay) {
    SettingsMap base;
    base.insert("size", SettingValue::number(60));
    base.insert("visible", SettingValue::boolean(false));
    SettingsMap overrides;
    overrides.insert("size", SettingValue::number(80));
    overrides.insert("extra", SettingValue::number(1));
    // The result holds every key of both maps; on a shared key the override wins, so size is 80
    // rather than 60.
    SettingsMap merged = merge_settings(base, overrides);
    EXPECT_EQ(keys(merged), (std::vector<std::string>{"extra", "size", "visible"}));
    EXPECT_EQ(merged.get_number("size"), 80);
    EXPECT_EQ(merged.get_bool("visible"), false);
}

TEST(ApplyDefaults, FillsOnlyMissingKeysWhateverTheKindPresent) {
    SettingsMap map;
    map.insert("size", SettingValue::boolean(true));  // wrong kind, still kept
    map.insert("other", SettingValue::number(5));
    // Only absent schema keys are filled: size keeps its boolean although the schema gives a
    // number, and "other", unknown to the schema, stays too.
    SettingsMap filled = apply_defaults(map, kSchema);
    EXPECT_EQ(keys(filled), (std::vector<std::string>{"color", "hours", "other", "size", "visible"}));
    EXPECT_EQ(filled.get("size"), SettingValue::boolean(true));
    EXPECT_EQ(filled.get_color("color"), (Rgb{1, 2, 3}));
    EXPECT_EQ(filled.get_time_format("hours"), TimeFormat::Auto);
    EXPECT_EQ(filled.get_bool("visible"), true);
    EXPECT_EQ(filled.get_number("other"), 5);
}

// With two Auto values and one Hours24, the locale is queried twice, once per Auto value, and each
// query logs its own Info line.
TEST(ResolveTimeFormat, AsksTheSystemOncePerAutoValue) {
    int queries = 0;
    // A function that always answers with this 12-hour picture; the override below wraps it to
    // count the calls.
    auto twelve_hours = win32::ScopedLocaleInfoOverride::answering(u"h:mm:ss tt");
    win32::ScopedLocaleInfoOverride locale([&](const char16_t* name, win32::LCTYPE type,
                                               char16_t* buffer, int units) {
        ++queries;
        return twelve_hours(name, type, buffer, units);
    });
    // Gathers the log records emitted while it lives.
    log::LogCapture capture;

    SettingsMap map;
    map.insert("a", SettingValue::time_format(TimeFormat::Auto));
    map.insert("b", SettingValue::time_format(TimeFormat::Hours24));
    map.insert("c", SettingValue::time_format(TimeFormat::Auto));
    map.insert("d", SettingValue::number(7));
    SettingsMap resolved = resolve_time_format(map);

    // "b" is already Hours24 and causes no query; "d" is a number and passes through unchanged.
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(resolved.get_time_format("a"), TimeFormat::Hours12);
    EXPECT_EQ(resolved.get_time_format("b"), TimeFormat::Hours24);
    EXPECT_EQ(resolved.get_time_format("c"), TimeFormat::Hours12);
    EXPECT_EQ(resolved.get_number("d"), 7);
    EXPECT_EQ(capture.messages(log::Level::Info),
              (std::vector<std::string>{"System time format: 12 hours",
                                        "System time format: 12 hours"}));
}

// Arguments after the program name, with the schema above.
class ParseSettingArgs : public ::testing::Test {
protected:
    SettingsMap parse(std::vector<std::string> arguments) {
        return parse_setting_args(arguments, kSchema);
    }
    // Only Warn-level messages, gathered since construction or the last clear.
    std::vector<std::string> warnings() const { return capture_.messages(log::Level::Warn); }
    log::LogCapture capture_;
};

TEST_F(ParseSettingArgs, ReadsOptionsAndPassesOverEverythingElse) {
    // Unknown names, a differently cased key, a value joined with "=", a single-dash form, the
    // bare "--" and plain words are all passed over without a warning, so only the two exact
    // options are read.
    SettingsMap map = parse({"/s", "--size", "80", "file.svg", "--visible", "false", "--",
                             "--Size", "60", "--size=70", "--unknown", "x", "-size", "55"});
    EXPECT_EQ(keys(map), (std::vector<std::string>{"size", "visible"}));
    EXPECT_EQ(map.get("size"), SettingValue::number(80));
    EXPECT_EQ(map.get("visible"), SettingValue::boolean(false));
    EXPECT_TRUE(warnings().empty());
}

TEST_F(ParseSettingArgs, EachKindReadsItsValueText) {
    // The colour value is trimmed and its hexadecimal digits read in either case; "auto" stays
    // Auto, because parsing does not resolve it.
    SettingsMap map = parse({"--color", " #A0B0C0 ", "--hours", "auto"});
    EXPECT_EQ(map.get("color"), SettingValue::color(Rgb{0xa0, 0xb0, 0xc0}));
    EXPECT_EQ(map.get("hours"), SettingValue::time_format(TimeFormat::Auto));
}

// A refused or absent value logs one warning, "--key needs " plus the kind's description, under
// the settings target, and the key stays out of the map.
TEST_F(ParseSettingArgs, RefusedOrMissingValueWarnsAndLeavesTheKeyOut) {
    struct Case {
        std::vector<std::string> arguments;
        std::string warning;
    };
    const Case cases[] = {
        {{"--size", "40"}, "--size needs a whole number from 50 to 100"},
        {{"--size"}, "--size needs a whole number from 50 to 100"},
        {{"--visible", "True"}, "--visible needs true or false"},
        {{"--color", "red"}, "--color needs a color like #rrggbb"},
        {{"--hours", "AUTO"}, "--hours needs auto, 12 or 24"},
    };
    for (const Case& c : cases) {
        // Clearing keeps each case's records apart, so every case expects exactly one.
        capture_.clear();
        SettingsMap map = parse(c.arguments);
        EXPECT_TRUE(map.empty()) << c.warning;
        EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
        ASSERT_EQ(capture_.records().size(), 1u);
        EXPECT_EQ(capture_.records()[0].target, "vantorell_core::settings");
    }
}

TEST_F(ParseSettingArgs, AnOptionTakesTheNextArgumentWhateverItIs) {
    // "--size" takes "--visible" as its value and refuses it; "false" is then a plain argument and
    // sets nothing.
    SettingsMap map = parse({"--size", "--visible", "false"});
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(warnings(), std::vector<std::string>{"--size needs a whole number from 50 to 100"});

    capture_.clear();
    // "--color" takes "--size" as its value and refuses it.
    map = parse({"--color", "--size", "#000000"});
    EXPECT_TRUE(map.empty());  // "#000000" is passed over, not taken by "--size"
}

TEST_F(ParseSettingArgs, TheLaterValueWins) {
    // A later accepted value replaces an earlier one for the same key.
    EXPECT_EQ(parse({"--size", "60", "--size", "70"}).get_number("size"), 70);
    // A refused later value keeps the earlier one.
    EXPECT_EQ(parse({"--size", "60", "--size", "7"}).get_number("size"), 60);
}

}  // namespace
}  // namespace vantorell
