/*
 * Tests conversion between UTF-8 and UTF-16 in both directions. Whatever is not well formed
 * becomes U+FFFD.
 */
#include <gtest/gtest.h>

#include <string>

#include "win32_standins/utf16.h"

namespace vantorell::win32 {
namespace {

TEST(Utf16, RoundTripsAndReplacesWhatIsNotWellFormed) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x95\x90";  // a, e acute, euro, clock
    EXPECT_EQ(to_utf16(text), u"a\u00e9\u20ac\U0001F550");
    EXPECT_EQ(from_utf16(to_utf16(text)), text);
    // The bad byte FF and the trailing lead C3 each become one replacement. On the way back, each
    // lone surrogate becomes the three UTF-8 bytes of U+FFFD.
    EXPECT_EQ(to_utf16("x\xFFy\xC3"), u"x\uFFFDy\uFFFD");
    EXPECT_EQ(from_utf16(std::u16string(u"x") + char16_t(0xD800) + u"y" + char16_t(0xDC00)),
              "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

TEST(Utf16, EachByteThatStartsNoWellFormedSequenceBecomesOneReplacement) {
    struct Case {
        const char* label;
        std::string text;
        std::u16string units;
    };
    // Each byte that is not part of a complete well-formed sequence gives its own U+FFFD, even
    // when it begins a valid but unfinished prefix. So E2 82 before x gives two replacements, and
    // the four bytes of an overlong form give four.
    const Case cases[] = {
        {"the edges of each length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF",
         u"\u007F\u0080\u07FF\u0800\uFFFF"},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
        {"four bytes", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
        {"a lone continuation byte", "a\x80" "b", u"a\uFFFDb"},
        {"bytes that never lead", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong in two bytes", "\xC1\xBF", u"\uFFFD\uFFFD"},
        {"overlong in three bytes", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong in four bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut short before a letter", "\xE2\x82x", u"\uFFFD\uFFFDx"},
        {"cut short at the end", "x\xF0\x9F\x95", u"x\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(to_utf16(c.text), c.units) << c.label;
}

}  // namespace
}  // namespace vantorell::win32
