/*
 * Tests the text forms beneath setting values: parse_color reads six hexadecimal digits, with or
 * without a leading "#", parse_time_format accepts "auto", "12" and "24", parse_int reads a signed
 * 32-bit decimal, and trim_unicode_whitespace strips Unicode White_Space from both ends of UTF-8
 * text. Each parser trims first, so the tables mix surrounding blanks with refusals of case, sign,
 * length and foreign characters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/setting_value.h"

namespace vantorell {
namespace {

struct ColorCase {
    std::string text;
    std::optional<Rgb> expected;
};

TEST(ParseColor, Table) {
    // Both one and two leading "#" signs are accepted, but not a trailing one; the signed case
    // splits hexadecimal 012345 into 01, 23 and 45, which is 1, 35 and 69.
    const ColorCase cases[] = {
        {"#FF8000", Rgb{255, 128, 0}},
        {"ff8000", Rgb{255, 128, 0}},
        {"  #ff8000 ", Rgb{255, 128, 0}},
        {"##ff8000", Rgb{255, 128, 0}},
        {"#000000", Rgb{0, 0, 0}},
        {"#aBcDeF", Rgb{0xab, 0xcd, 0xef}},
        {"#+12345", Rgb{1, 35, 69}},  // a sign in the first place reads as hexadecimal 12345
        {"\u3000#ff8000\u00A0\u2029", Rgb{255, 128, 0}},  // Unicode white space trimmed
        {"\t\n#ff8000\r\x0b\x0c", Rgb{255, 128, 0}},
        {"#fff", std::nullopt},
        {"#ff80001", std::nullopt},
        {"#ff 800", std::nullopt},
        {"#-12345", std::nullopt},
        {"#gg0000", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#++1234", std::nullopt},
        {"#1+2345", std::nullopt},
        {"#ff80\u00e9", std::nullopt},  // six bytes, but not hexadecimal
        {"#\u200Bff8000", std::nullopt},  // zero width space is not White_Space
        {"ff8000#", std::nullopt},
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(parse_color(c.text), c.expected) << "text: '" << c.text << "'";
    }
}

// Each channel is written as two lower-case hexadecimal digits with zero padding: 0 becomes "00",
// 128 "80" and 255 "ff".
TEST(FormatColor, TwoLowerCaseDigitsPerChannel) {
    EXPECT_EQ(format_color(Rgb{0, 128, 255}), "#0080ff");
    EXPECT_EQ(format_color(Rgb{0, 0, 0}), "#000000");
    EXPECT_EQ(format_color(*parse_color("#ABCDEF")), "#abcdef");
}

TEST(ParseTimeFormat, Table) {
    // After trimming, only the exact lower-case texts count; "012" and "+12" are refused although
    // parse_int would read them as 12.
    const std::pair<std::string, std::optional<TimeFormat>> cases[] = {
        {"auto", TimeFormat::Auto}, {"12", TimeFormat::Hours12}, {" 12 ", TimeFormat::Hours12},
        {"24", TimeFormat::Hours24}, {"\u00A024\u2003", TimeFormat::Hours24},
        {"AUTO", std::nullopt},     {"Auto", std::nullopt},      {"12h", std::nullopt},
        {"", std::nullopt},         {"012", std::nullopt},       {"+12", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_time_format(text), expected) << "text: '" << text << "'";
    }
}

TEST(ParseInt, Table) {
    // The range is exactly that of a 32-bit signed integer, with at most one sign, any number of
    // leading zeros and only ASCII digits; blanks are allowed only around the number.
    const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
        {"+7", 7},
        {" 007 ", 7},
        {"-0", 0},
        {"0", 0},
        {"-2147483648", -2147483648LL},
        {"2147483647", 2147483647},
        {"000000000000000000000042", 42},
        {"\u2028-15\u205F", -15},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"1.0", std::nullopt},
        {"1 000", std::nullopt},
        {"1,000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\u0661", std::nullopt},  // ARABIC-INDIC DIGIT ONE
        {"0x10", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_int(text), expected) << "text: '" << text << "'";
    }
}

TEST(TrimUnicodeWhitespace, RemovesEveryWhiteSpaceCharacterAtBothEnds) {
    const char* spaces[] = {"\t",     "\n",     "\x0b",   "\x0c",   "\r",     " ",
                            "\xC2\x85", "\u00A0", "\u1680", "\u2000", "\u2005", "\u200A",
                            "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    for (const char* s : spaces) {
        // The text has the space at the front, between "a" and "b", and twice at the end; only the
        // inner one stays.
        std::string text = std::string(s) + "a" + s + "b" + s + s;
        EXPECT_EQ(trim_unicode_whitespace(text), std::string("a") + s + "b") << "space: " << s;
    }
    // Near misses that are not White_Space stay.
    for (const char* s : {"\u200B", "\u180E", "\u2060", "\uFEFF"}) {
        // Characters outside White_Space stay at both ends.
        std::string text = std::string(s) + "a" + s;
        EXPECT_EQ(trim_unicode_whitespace(text), text) << "kept: " << s;
    }
    // Text made only of white space trims to empty.
    EXPECT_EQ(trim_unicode_whitespace(" \u3000 "), "");
}

TEST(TrimUnicodeWhitespace, OnlyWellFormedWhiteSpaceIsRemoved) {
    // Only complete, well-formed sequences count as white space, and trimming stops at the first
    // byte that is not part of one, so a stray or cut-short byte shields any space behind it.
    const std::pair<std::string, std::string> cases[] = {
        {"\x85" "a\x85", "\x85" "a\x85"},                // U+0085 without its lead byte
        {"\xC0\xA0" "a\xC0\xA0", "\xC0\xA0" "a\xC0\xA0"},  // an overlong space
        {"\xE3\x80" "a\xE3\x80", "\xE3\x80" "a\xE3\x80"},  // U+3000 cut short
        {"\xC2" " a \xC2", "\xC2" " a \xC2"},
        // A character cut short or a stray byte next to white space stays, the space goes.
        {"\xE2\x80\x80\x80" "a\x80\xE2\x80\x80", "\x80" "a\x80"},
        {" \xE2 a\xE2\xC2\x85", "\xE2 a\xE2"},
        {"\x80\x80\x80\x80\x80", "\x80\x80\x80\x80\x80"},
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim_unicode_whitespace(text), trimmed);
}

}  // namespace
}  // namespace vantorell
