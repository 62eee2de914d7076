/*
 * Pins the exact text format_line produces. A line is a bracketed UTC timestamp with milliseconds,
 * the level padded to five characters, the target and the closing bracket, then the message, with
 * further lines indented. The tests also cover how invalid UTF-8 is replaced, how ANSI colour
 * codes wrap the level and brackets when colour is on, and format_timestamp on its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "log/line_format.h"

namespace vantorell::log {
namespace {

using namespace std::chrono;

// 2026-01-31T12:34:56.789Z
const system_clock::time_point kTime =
    sys_days{year{2026} / 1 / 31} + hours{12} + minutes{34} + seconds{56} + milliseconds{789};

// The level is padded to five columns, so WARN and INFO carry a trailing space before the target.
TEST(FormatLine, ExactLinePerLevel) {
    const std::pair<Level, std::string> cases[] = {
        {Level::Error, "[2026-01-31T12:34:56.789Z ERROR vantorell_core::settings] a b\n"},
        {Level::Warn, "[2026-01-31T12:34:56.789Z WARN  vantorell_core::settings] a b\n"},
        {Level::Info, "[2026-01-31T12:34:56.789Z INFO  vantorell_core::settings] a b\n"},
        {Level::Debug, "[2026-01-31T12:34:56.789Z DEBUG vantorell_core::settings] a b\n"},
        {Level::Trace, "[2026-01-31T12:34:56.789Z TRACE vantorell_core::settings] a b\n"},
    };
    for (const auto& [level, expected] : cases) {
        EXPECT_EQ(format_line(kTime, level, "vantorell_core::settings", "a b", false), expected);
    }
}

// With no target, the padded level is followed directly by the closing bracket.
TEST(FormatLine, EmptyTargetHasNoTargetPart) {
    EXPECT_EQ(format_line(kTime, Level::Info, "", "started", false),
              "[2026-01-31T12:34:56.789Z INFO ] started\n");
}

TEST(FormatLine, FurtherLinesOfAMessageAreIndentedByFour) {
    EXPECT_EQ(format_line(kTime, Level::Error, "vantorell_windows", "first\nsecond\nthird", false),
              "[2026-01-31T12:34:56.789Z ERROR vantorell_windows] first\n    second\n    third\n");
    // An empty message still keeps the space after the bracket and the final line feed.
    EXPECT_EQ(format_line(kTime, Level::Error, "t", "", false),
              "[2026-01-31T12:34:56.789Z ERROR t] \n");
}

// Every byte that starts no well-formed sequence becomes one replacement character, so a
// three-byte sequence cut short gives two. The last case shows that replacement happens before the
// message is split into indented lines.
TEST(FormatLine, InvalidUtf8BecomesReplacementCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x95\x90", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x95\x90"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},                      // a byte that starts nothing
        {"\xC3", "\xEF\xBF\xBD"},                          // cut short at the end
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},            // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"x\xE2\x82\ny", "x\xEF\xBF\xBD\xEF\xBF\xBD\n    y"},   // a broken sequence before a line feed
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(format_line(kTime, Level::Info, "t", message, false),
                  "[2026-01-31T12:34:56.789Z INFO  t] " + shown + "\n")
            << message;
    }
}

// SGR code 2 dims each bracket, 33 marks a warning, 1;31 an error, and 0 resets. The padding space
// stays inside the level's colour.
TEST(FormatLine, ColourCodesTheLevelAndDimsTheBrackets) {
    EXPECT_EQ(format_line(kTime, Level::Warn, "vantorell_core::view", "{id}", true),
              "\x1b[2m[\x1b[0m2026-01-31T12:34:56.789Z \x1b[33mWARN \x1b[0m"
              " vantorell_core::view\x1b[2m]\x1b[0m {id}\n");
    EXPECT_EQ(format_line(kTime, Level::Error, "", "x", true),
              "\x1b[2m[\x1b[0m2026-01-31T12:34:56.789Z \x1b[1;31mERROR\x1b[0m\x1b[2m]\x1b[0m x\n");
}

// Times are truncated to milliseconds: 23:59:59 plus 999999 microseconds shows .999 and never the
// next day. The leap-day case checks the calendar arithmetic.
TEST(FormatTimestamp, UtcWithThreeDecimals) {
    const std::pair<system_clock::time_point, std::string> cases[] = {
        {sys_days{year{1970} / 1 / 1}, "1970-01-01T00:00:00.000Z"},
        {sys_days{year{2026} / 12 / 31} + hours{23} + minutes{59} + seconds{59} +
             microseconds{999999},
         "2026-12-31T23:59:59.999Z"},  // cut, never rounded into the next second
        {sys_days{year{2024} / 2 / 29} + milliseconds{7}, "2024-02-29T00:00:00.007Z"},
        {kTime, "2026-01-31T12:34:56.789Z"},
    };
    for (const auto& [time, expected] : cases) EXPECT_EQ(format_timestamp(time), expected);
}

}  // namespace
}  // namespace vantorell::log
