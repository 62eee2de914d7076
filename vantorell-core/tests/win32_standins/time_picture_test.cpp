#include <gtest/gtest.h>

#include <string>

#include "win32_standins/time_picture.h"

namespace vantorell::win32 {
namespace {

TEST(WindowsTimePicture, Table) {
    const std::pair<std::string, std::string> cases[] = {
        // 24-hour pictures, as glibc locales write them.
        {"%H:%M:%S", "HH:mm:ss"},
        {"%T", "HH:mm:ss"},
        {"%R", "HH:mm"},
        {"%k.%M", "H.mm"},
        {"%-H:%M", "H:mm"},
        {"%OH:%OM:%OS", "HH:mm:ss"},
        {"%H時%M分%S秒", "HH時mm分ss秒"},
        {"%H h %M", "HH 'h' mm"},       // a literal letter is quoted
        {"%H:%M:%S %Z", "HH:mm:ss "},  // no Windows counterpart
        {"%Hh%M'", "HH'h'mm''"},        // a quote is doubled
        {"%%H", "%'H'"},
        {"%H%", "HH%"},
        {"", ""},
        // 12-hour pictures: each holds the AM/PM mark "tt".
        {"%r", "hh:mm:ss tt"},
        {"%I:%M:%S %p", "hh:mm:ss tt"},
        {"%l:%M %P", "h:mm tt"},
        {"%p %I時%M分%S秒", "tt hh時mm分ss秒"},
        {"%-I.%M", "h.mm tt"},  // no mark in the C format: one is added
    };
    for (const auto& [c_format, expected] : cases) {
        EXPECT_EQ(windows_time_picture(c_format), expected) << "C format: " << c_format;
    }
}

TEST(WindowsTimePicture, TwelveHourFieldsGiveTheMarkAndTwentyFourHourOnesNever) {
    for (const char* c_format : {"%I", "%l", "%p", "%P", "%r"}) {
        EXPECT_NE(windows_time_picture(c_format).find('t'), std::string::npos) << c_format;
    }
    for (const char* c_format : {"%H", "%k", "%T", "%R", "%M", "%S", "%X"}) {
        EXPECT_EQ(windows_time_picture(c_format).find('t'), std::string::npos) << c_format;
    }
}

}  // namespace
}  // namespace vantorell::win32
