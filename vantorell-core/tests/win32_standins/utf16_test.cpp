#include <gtest/gtest.h>

#include <string>

#include "win32_standins/utf16.h"

namespace vantorell::win32 {
namespace {

TEST(Utf16, RoundTripsAndReplacesWhatIsNotWellFormed) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x95\x90";  // a, e acute, euro, clock
    EXPECT_EQ(to_utf16(text), u"a\u00e9\u20ac\U0001F550");
    EXPECT_EQ(from_utf16(to_utf16(text)), text);
    EXPECT_EQ(to_utf16("x\xFFy\xC3"), u"x\uFFFDy\uFFFD");
    EXPECT_EQ(from_utf16(std::u16string(u"x") + char16_t(0xD800) + u"y" + char16_t(0xDC00)),
              "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vantorell::win32
