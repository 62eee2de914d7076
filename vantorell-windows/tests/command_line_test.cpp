/*
 * Checks how arguments become a CommandLine of mode, clock path and preview handle, and how a
 * preview handle's text becomes a number. It also checks how stored settings and overrides combine
 * into the settings of one run. The CommandLines fixture adds files and a folder under the
 * temporary configuration root, so path cases can name things that exist.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builtin_clock.h"
#include "command_line.h"
#include "effective_settings.h"
#include "settings_store.h"
#include "temp_config_folder.h"

namespace vantorell {
namespace {

// Builds an expected result; cases that expect no mode use a default-constructed CommandLine
// instead.
CommandLine line(Mode mode, std::string clock_path = "",
                 std::optional<std::string> preview_handle = std::nullopt) {
    CommandLine result;
    result.mode = mode;
    result.clock_path = std::move(clock_path);
    result.preview_handle = std::move(preview_handle);
    return result;
}

class CommandLines : public TempConfigFolder {
protected:
    void SetUp() override {
        TempConfigFolder::SetUp();
        // Each file holds one byte; only its name and existence matter here.
        for (const char* name : {"CLOCK.SVG", "face.json", "face.lottie", "notes.txt"})
            std::ofstream(root_ / name) << "x";
        std::filesystem::create_directory(root_ / "folder");
    }
    std::string in_root(const char* name) const { return (root_ / name).string(); }
};

TEST_F(CommandLines, ArgumentsToModeClockPathAndHandle) {
    const std::string missing_upper = in_root("MISSING.SVG");
    struct Case {
        std::vector<std::string> arguments;
        CommandLine expected;
    };
    // The mode word's case and any :number suffix are ignored, and unknown words give the default
    // result. For preview, the next argument is kept as text without trimming, and the suffix does
    // not replace it. Existing paths count as files whatever their ending, folders included. Of
    // the missing paths, the relative .svg and .swf names count as files, while the absolute ones
    // here do not.
    const Case cases[] = {
        {{}, {}},
        {{"/s"}, {}},
        {{"-S"}, {}},
        {{"/s:123"}, {}},
        {{"/x"}, {}},
        {{"/sc"}, {}},
        {{"/c"}, line(Mode::Settings)},
        {{"/c:12345"}, line(Mode::Settings)},
        {{"-C", "--size", "70"}, line(Mode::Settings)},
        {{"/p"}, line(Mode::Preview)},
        {{"-P", "123"}, line(Mode::Preview, "", "123")},
        {{"/p:9", " +42 "}, line(Mode::Preview, "", " +42 ")},
        {{"missing.svg"}, line(Mode::File, "missing.svg")},
        {{"any/where.swf"}, line(Mode::File, "any/where.swf")},
        {{missing_upper}, {}},
        {{in_root("CLOCK.SVG")}, line(Mode::File, in_root("CLOCK.SVG"))},
        {{in_root("face.json")}, line(Mode::File, in_root("face.json"))},
        {{in_root("face.lottie")}, line(Mode::File, in_root("face.lottie"))},
        {{in_root("notes.txt")}, line(Mode::File, in_root("notes.txt"))},
        {{in_root("folder")}, line(Mode::File, in_root("folder"))},
        {{in_root("missing.json")}, {}},
        {{"\xff\xfe.svg"}, line(Mode::File, "\xff\xfe.svg")},
        {{"/\xc3\xa9"}, {}},
        {{"\xff"}, {}},
        {{""}, {}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += "[" + a + "]";
        EXPECT_EQ(parse_command_line(c.arguments), c.expected) << shown;
    }
}

TEST(PreviewHandles, DecimalFittingTheProtocolsWindowIds) {
    struct Case {
        std::string text;
        std::optional<std::uint64_t> handle;
        std::optional<std::uint64_t> window;
    };
    // White space before and after, Unicode spaces included, and one plus sign are allowed; minus
    // signs, hex, inner spaces and bad UTF-8 are not. Handles take any 64-bit value, while preview
    // windows stop at 536870911, which is 2^29 − 1.
    const Case cases[] = {
        {"123", 123, 123},
        {"+123", 123, 123},
        {" 123\t", 123, 123},
        {"\xe2\x80\x83" "77\xe3\x80\x80", 77, 77},  // em space, ideographic space
        {"0", 0, 0},
        {"536870911", 536870911, 536870911},
        {"536870912", 536870912, std::nullopt},
        {"18446744073709551615", 18446744073709551615u, std::nullopt},
        {"18446744073709551616", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"++1", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"\xff" "12", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_window_handle(c.text), c.handle) << c.text;
        EXPECT_EQ(parse_preview_window(c.text), c.window) << c.text;
    }
}

TEST_F(CommandLines, OverridesWinOverStoredValuesForOneRun) {
    SettingsMap stored;
    stored.insert("size", SettingValue::number(60));
    stored.insert("ring", SettingValue::boolean(false));
    // Stores size 60 and ring false, so the run draws values from three sources: override, store
    // and default.
    ASSERT_TRUE(save_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA, stored));

    const std::vector<std::string> arguments = {"/s", "--size", "80"};
    // Size comes from the argument, ring from the store and color1 from the schema default, and
    // every schema key is present.
    SettingsMap effective = effective_settings(arguments);
    EXPECT_EQ(effective.size(), BUILTIN_CLOCK_SCHEMA.size());
    EXPECT_EQ(effective.get_number("size"), 80);
    EXPECT_EQ(effective.get_bool("ring"), false);
    EXPECT_EQ(effective.get_color("color1"), (Rgb{255, 0, 0}));
    // The override is not written back: the store still holds 60, which a run without arguments
    // then uses.
    EXPECT_EQ(load_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA).get_number("size"), 60);

    EXPECT_EQ(effective_settings(std::vector<std::string>{}).get_number("size"), 60);
}

TEST(BuiltinClockData, NoticeDescriptionAndFace) {
    // The notice is one line of 22 bytes.
    EXPECT_EQ(NOTICE_LINE.size(), 22u);
    EXPECT_EQ(NOTICE_LINE.find('\n'), std::string_view::npos);
    EXPECT_EQ(SCREENSAVER_DESCRIPTION, "Vantorell - Brimcove");
    std::string_view face(reinterpret_cast<const char*>(BUILTIN_CLOCK_SVG.data()),
                          BUILTIN_CLOCK_SVG.size());
    EXPECT_NE(face.find("<vantorell"), std::string_view::npos);
}

}  // namespace
}  // namespace vantorell
