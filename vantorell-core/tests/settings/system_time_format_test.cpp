/*
 * Tests system_time_format, which asks the locale for the user's time picture and returns Hours12
 * when the picture holds a lower-case "t", and Hours24 otherwise, including when the query fails.
 * ScopedLocaleInfoOverride replaces the locale query for as long as it lives, and every call logs
 * one Info record naming the chosen format.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/capture.h"
#include "settings/system_time_format.h"
#include "win32_standins/locale_info.h"

namespace vantorell {
namespace {

using win32::ScopedLocaleInfoOverride;

// One named case: the query function to install and the result it must produce.
struct Case {
    const char* name;
    ScopedLocaleInfoOverride::Function answer;
    TimeFormat expected;
};

// Only a lower-case "t" marks a 12-hour picture, and an invalid unit elsewhere does not hide it;
// empty, failing, overlong and negative answers all give 24 hours.
TEST(SystemTimeFormat, FollowsTheTimePicture) {
    const Case cases[] = {
        {"12-hour picture", ScopedLocaleInfoOverride::answering(u"h:mm:ss tt"),
         TimeFormat::Hours12},
        {"AM/PM mark first", ScopedLocaleInfoOverride::answering(u"tt hh:mm"), TimeFormat::Hours12},
        {"24-hour picture", ScopedLocaleInfoOverride::answering(u"HH:mm:ss"), TimeFormat::Hours24},
        {"upper-case T is no mark", ScopedLocaleInfoOverride::answering(u"HH:mm T"),
         TimeFormat::Hours24},
        {"unpaired surrogate", ScopedLocaleInfoOverride::answering(u"H\xD800:mm t"),
         TimeFormat::Hours12},
        {"empty picture", ScopedLocaleInfoOverride::answering(u""), TimeFormat::Hours24},
        {"failing query", ScopedLocaleInfoOverride::failing(), TimeFormat::Hours24},
        // Too long for 80 units: the query fails.
        {"picture too long", ScopedLocaleInfoOverride::answering(std::u16string(80, u't')),
         TimeFormat::Hours24},
        {"negative answer", [](const char16_t*, win32::LCTYPE, char16_t*, int) { return -1; },
         TimeFormat::Hours24},
    };
    for (const Case& c : cases) {
        // A fresh override and capture per case, so exactly one record is expected from each call.
        ScopedLocaleInfoOverride locale(c.answer);
        log::LogCapture capture;
        EXPECT_EQ(system_time_format(), c.expected) << c.name;
        ASSERT_EQ(capture.records().size(), 1u) << c.name;
        const log::Record record = capture.records()[0];
        EXPECT_EQ(record.level, log::Level::Info);
        EXPECT_EQ(record.target, "vantorell_core::settings::system");
        // The message follows the result, so failures and empty pictures also log 24 hours.
        EXPECT_EQ(record.message, c.expected == TimeFormat::Hours12
                                      ? "System time format: 12 hours"
                                      : "System time format: 24 hours")
            << c.name;
    }
}

TEST(SystemTimeFormat, OnlyTheUnitsBeforeTheTerminatingNulCount) {
    // A "t" written past the count that the query gives is not part of the picture.
    ScopedLocaleInfoOverride locale([](const char16_t*, win32::LCTYPE, char16_t* buffer, int) {
        // The buffer gets "HH:mm", a NUL and "tt", but the count 6 includes the NUL, so the "tt"
        // after it is not searched and the result is 24 hours.
        std::u16string text(u"HH:mm\0tt", 8);
        std::copy(text.begin(), text.end(), buffer);
        return 6;
    });
    EXPECT_EQ(system_time_format(), TimeFormat::Hours24);
}

TEST(SystemTimeFormat, AsksForTheUserDefaultTimeFormatInEightyUnits) {
    const char16_t* asked_name = u"not asked";
    win32::LCTYPE asked_type = 0;
    int asked_units = 0;
    // Records what the query receives; returning 0 gives Hours24.
    ScopedLocaleInfoOverride locale([&](const char16_t* name, win32::LCTYPE type, char16_t*,
                                        int units) {
        asked_name = name;
        asked_type = type;
        asked_units = units;
        return 0;
    });
    EXPECT_EQ(system_time_format(), TimeFormat::Hours24);
    EXPECT_EQ(asked_name, win32::LOCALE_NAME_USER_DEFAULT);
    EXPECT_EQ(asked_type, win32::LOCALE_STIMEFORMAT);
    EXPECT_EQ(asked_units, 80);
}

}  // namespace
}  // namespace vantorell
