// Clock sources and formats, the local time of a frame, the phase timer and durations.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "clock_source.h"
#include "local_clock_time.h"
#include "log/capture.h"
#include "timing.h"
#include "view_format.h"

namespace vantorell {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Only the last suffix of the last path part counts, compared without case: "dir.json/a.Svg" is
// Svg, and a bare ".svg" or ".lottie" is enough.
TEST(ViewFormatTest, DetectsTheFormatFromTheEndingInAnyCase) {
    const std::pair<const char*, ViewFormat::Value> cases[] = {
        {"clock.svg", ViewFormat::Svg},     {"CLOCK.SVG", ViewFormat::Svg}, {".svg", ViewFormat::Svg},
        {"dir.json/a.Svg", ViewFormat::Svg}, {"a.swf", ViewFormat::Swf},     {"a.json", ViewFormat::Lottie},
        {".json", ViewFormat::Lottie},      {"face.LOTTIE", ViewFormat::Lottie}, {".lottie", ViewFormat::Lottie},
        // Letters outside ASCII before the ending, some of which change their byte length
        // when lower-cased (U+0130, U+212A), leave the ending as it is.
        {"\u00c4RA.SVG", ViewFormat::Svg}, {"\u0130.JSON", ViewFormat::Lottie}, {"\u212a.Swf", ViewFormat::Swf},
    };
    for (const auto& [path, expected] : cases) {
        auto format = ViewFormat::from_path(path);
        ASSERT_TRUE(format.ok()) << path;
        EXPECT_EQ(*format, expected) << path;
    }
}

TEST(ViewFormatTest, RefusesOtherNamesWithThePathAsTyped) {
    for (const char* path : {"svg", "json", "a.png", "a.svgz", "", "lottie", "A.PNG", "clock.svg ", "\u0130.SV",
                             "a.lott\u0130e", "\u00e9"}) {
        auto format = ViewFormat::from_path(path);
        ASSERT_FALSE(format.ok()) << path;
        // The error quotes the path exactly as given, the empty one included.
        EXPECT_EQ(format.error(), std::string("Unsupported file format: ") + path + ". Supported: .svg, .swf, .json");
    }
}

TEST(ViewFormatTest, Names) {
    EXPECT_EQ(ViewFormat(ViewFormat::Svg).name(), "SVG Clock (metadata-driven)");
    EXPECT_EQ(ViewFormat(ViewFormat::Swf).name(), "Flash SWF Animation");
    EXPECT_EQ(ViewFormat(ViewFormat::Lottie).name(), "Lottie JSON Animation");
}

TEST(ClockSourceTest, FromPathKeepsThePathAndLogsTheFormat) {
    log::LogCapture capture;
    // The path keeps its case in the source while the format is still found.
    auto source = ClockSource::from_path("faces/Clock.SWF");
    ASSERT_TRUE(source.ok());
    EXPECT_EQ(source->format(), ViewFormat::Swf);
    ASSERT_TRUE(std::holds_alternative<ClockSource::Path>(source->kind()));
    EXPECT_EQ(std::get<ClockSource::Path>(source->kind()).path, "faces/Clock.SWF");
    const auto records = capture.records();
    // Exactly one record: the detection line at Info under the view target.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::Level::Info);
    EXPECT_EQ(records[0].target, "vantorell_core::view");
    EXPECT_EQ(records[0].message, "Detected format: Flash SWF Animation");
}

TEST(ClockSourceTest, FromPathGivesTheFormatErrorUnchangedAndLogsNothing) {
    log::LogCapture capture;
    // The format's error text is passed through unchanged, and no detection line is logged.
    auto source = ClockSource::from_path("face.png");
    ASSERT_FALSE(source.ok());
    EXPECT_EQ(source.error(), "Unsupported file format: face.png. Supported: .svg, .swf, .json");
    EXPECT_TRUE(capture.records().empty());
}

TEST(ClockSourceTest, FromBytesIsAlwaysSvg) {
    log::LogCapture capture;
    // Bytes carry no name, so the format is Svg whatever they hold, and the detection is logged as
    // for a path.
    const ClockSource source = ClockSource::from_bytes({'<', 's', 'v', 'g', '/', '>'});
    EXPECT_EQ(source.format(), ViewFormat::Svg);
    ASSERT_TRUE(std::holds_alternative<ClockSource::Bytes>(source.kind()));
    EXPECT_EQ(std::get<ClockSource::Bytes>(source.kind()).bytes.size(), 6u);
    EXPECT_THAT(capture.messages(log::Level::Info), ElementsAre("Detected format: SVG Clock (metadata-driven)"));
}

// Builds a broken-down time with only hour, minute and second set; every other field stays zero.
std::tm local(int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return tm;
}

TEST(LocalClockTimeTest, FieldsOfTheWallClockWithMillisecondsCut) {
    // Nanoseconds are cut, not rounded: 999'500'000 gives 999 instead of rolling into the next
    // second, and 1'999'999 gives 1.
    EXPECT_EQ(clock_time_from_local(local(23, 59, 59), 999'500'000), (ClockTime{23, 59, 59, 999}));
    EXPECT_EQ(clock_time_from_local(local(0, 0, 0), 0), (ClockTime{0, 0, 0, 0}));
    EXPECT_EQ(clock_time_from_local(local(12, 30, 5), 1'999'999), (ClockTime{12, 30, 5, 1}));
}

TEST(LocalClockTimeTest, LeapSecondShowsAsTheLastMillisecondOfSecond59) {
    // A tm_sec of 60 is held at 23:59:59.999 whatever the nanoseconds, so second 60 never shows.
    EXPECT_EQ(clock_time_from_local(local(23, 59, 60), 0), (ClockTime{23, 59, 59, 999}));
    EXPECT_EQ(clock_time_from_local(local(23, 59, 60), 500'000'000), (ClockTime{23, 59, 59, 999}));
    // Nanoseconds of a leap second counted into the second itself.
    EXPECT_EQ(clock_time_from_local(local(23, 59, 59), 1'500'000'000), (ClockTime{23, 59, 59, 999}));
}

// Runs with TZ set for the whole test, restored after.
class TimeZoneTest : public ::testing::Test {
protected:
    // Saves any TZ before overriding it; tzset makes the C library read the zone again now.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    // Puts back the earlier TZ, or removes it if there was none, so later tests see the process's
    // own zone.
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    // timegm reads the fields as UTC; that instant goes to `local_clock_time_at` with a 250 ms
    // fraction, which every expected time keeps.
    static ClockTime at_utc(int year, int month, int day, int hour, int minute) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        return local_clock_time_at(std::timespec{timegm(&tm), 250'000'000});
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(TimeZoneTest, DaysTheClockChangesShowTheWallClockInRange) {
    // 2026-03-29: 02:00 became 03:00 (only 23 hours since midnight at 23:30).
    EXPECT_EQ(at_utc(2026, 3, 29, 1, 30), (ClockTime{3, 30, 0, 250}));
    // 21:30 UTC is 23:30 in summer time, two hours ahead.
    EXPECT_EQ(at_utc(2026, 3, 29, 21, 30), (ClockTime{23, 30, 0, 250}));
    // 2026-10-25: 03:00 went back to 02:00 (24.5 hours since midnight at 23:30).
    EXPECT_EQ(at_utc(2026, 10, 25, 0, 30), (ClockTime{2, 30, 0, 250}));
    // 00:30 and 01:30 UTC both read 02:30, once in summer time (UTC+2) and once in winter time
    // (UTC+1): the hour that repeats.
    EXPECT_EQ(at_utc(2026, 10, 25, 1, 30), (ClockTime{2, 30, 0, 250}));
    // 22:30 UTC is 23:30 at UTC+1.
    EXPECT_EQ(at_utc(2026, 10, 25, 22, 30), (ClockTime{23, 30, 0, 250}));
}

TEST_F(TimeZoneTest, AChangeOfTheZoneIsFollowedAtTheNextReading) {
    // 12:00 UTC is 14:00 in Berlin summer time (UTC+2) and 21:00 in Tokyo (UTC+9).
    EXPECT_EQ(at_utc(2026, 7, 1, 12, 0).hour, 14u);
    setenv("TZ", "Asia/Tokyo", 1);  // no tzset of our own: the clock must look again
    EXPECT_EQ(at_utc(2026, 7, 1, 12, 0).hour, 21u);
}

TEST(LocalClockTimeTest, NowIsInRange) {
    // Reads the real clock, so only the ranges can be checked.
    const ClockTime now = local_clock_time();
    EXPECT_LE(now.hour, 23u);
    EXPECT_LE(now.minute, 59u);
    EXPECT_LE(now.second, 59u);
    EXPECT_LE(now.millisecond, 999u);
}

TEST(DurationTextTest, LargestFittingUnitWithOnlySignificantFractionDigits) {
    using std::chrono::nanoseconds;
    // The unit is the largest the value fills at least once (999 stays ns, 1'000 is 1µs); trailing
    // fraction zeros are dropped (1'000'000 is "1ms") while inner ones stay (1'000'001 is
    // "1.000001ms"); a negative duration prints as 0ns.
    const std::pair<long long, const char*> cases[] = {
        {1'500'000'000, "1.5s"},
        {12'345'678, "12.345678ms"},
        {800'000, "800\u00b5s"},
        {0, "0ns"},
        {999, "999ns"},
        {1'000, "1\u00b5s"},
        {1'001, "1.001\u00b5s"},
        {1'000'000, "1ms"},
        {1'000'001, "1.000001ms"},
        {1'000'000'000, "1s"},
        {61'000'000'001, "61.000000001s"},
        {-5, "0ns"},
    };
    for (const auto& [ns, text] : cases) EXPECT_EQ(duration_text(nanoseconds(ns)), text) << ns;
}

TEST(PhaseTimerTest, StepsAndTotalAreLoggedUnderTheTimingTarget) {
    log::LogCapture capture;
    // Steps and the total take real elapsed time, so the messages are matched by pattern, not
    // exact text.
    PhaseTimer timer = PhaseTimer::create("Startup");
    timer.step("metadata parse");
    timer.step("pipeline creation");
    timer.total();
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 3u);
    for (const auto& record : records) {
        EXPECT_EQ(record.level, log::Level::Info);
        EXPECT_EQ(record.target, "vantorell_core::timing");
    }
    // The shape `duration_text` gives: digits, an optional fraction and one of the four units.
    const std::string duration = "[0-9]+(\\.[0-9]+)?(s|ms|\u00b5s|ns)";
    EXPECT_THAT(records[0].message, MatchesRegex("Startup: metadata parse took " + duration));
    EXPECT_THAT(records[1].message, MatchesRegex("Startup: pipeline creation took " + duration));
    EXPECT_THAT(records[2].message, MatchesRegex("Startup: total " + duration));
}

}  // namespace
}  // namespace vantorell
