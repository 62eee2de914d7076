/*
 * Tests decode_utf8, which reads one character from the front of the bytes and reports a status, a
 * length and, for a valid character, the code point. On a malformed sequence the length counts the
 * bytes that still formed a valid prefix, at least one. CutShort means the input ended while the
 * prefix was still well formed.
 */
#include <gtest/gtest.h>

#include <string>

#include "unicode/utf8_decode.h"

namespace vantorell::unicode {
namespace {

TEST(DecodeUtf8, OneCharacterWithItsLengthOrHowFarItWasWellFormed) {
    struct Case {
        const char* label;
        std::string bytes;
        Utf8Status status;
        std::size_t length;
        char32_t code_point;  // when valid
    };
    using enum Utf8Status;
    // The byte after the lead carries the range rules: after E0 it must be at least A0, after ED
    // at most 9F, after F0 at least 90, and after F4 at most 8F. Overlongs, surrogates and values
    // past U+10FFFF therefore fail at that byte, with length 1.
    const Case cases[] = {
        {"NUL", std::string(1, '\0'), Valid, 1, 0},
        {"ASCII, the rest not read", "\x7F\xFF", Valid, 1, 0x7F},
        {"two bytes, lowest", "\xC2\x80", Valid, 2, 0x80},
        {"two bytes, highest", "\xDF\xBF", Valid, 2, 0x7FF},
        {"three bytes, lowest", "\xE0\xA0\x80", Valid, 3, 0x800},
        {"below the surrogates", "\xED\x9F\xBF", Valid, 3, 0xD7FF},
        {"above the surrogates", "\xEE\x80\x80", Valid, 3, 0xE000},
        {"three bytes, highest", "\xEF\xBF\xBF", Valid, 3, 0xFFFF},
        {"four bytes, lowest", "\xF0\x90\x80\x80", Valid, 4, 0x10000},
        {"four bytes, highest", "\xF4\x8F\xBF\xBF" "a", Valid, 4, 0x10FFFF},
        {"a continuation byte", "\x80", Malformed, 1, 0},
        {"a lead of an overlong form", "\xC1\xBF", Malformed, 1, 0},
        {"a lead past U+10FFFF", "\xF5\x80\x80\x80", Malformed, 1, 0},
        {"0xFF", "\xFF", Malformed, 1, 0},
        {"overlong in three bytes", "\xE0\x9F\xBF", Malformed, 1, 0},
        {"overlong in four bytes", "\xF0\x8F\xBF\xBF", Malformed, 1, 0},
        {"a surrogate", "\xED\xA0\x80", Malformed, 1, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Malformed, 1, 0},
        {"no second byte of two", "\xC3" "a", Malformed, 1, 0},
        {"no third byte of three", "\xE2\x82x", Malformed, 2, 0},
        {"no fourth byte of four", "\xF0\x9F\x95\xC0", Malformed, 3, 0},
        {"cut short after one byte", "\xC3", CutShort, 1, 0},
        {"cut short after two bytes", "\xE2\x82", CutShort, 2, 0},
        {"cut short after three bytes", "\xF0\x9F\x95", CutShort, 3, 0},
        // Malformed before the end: not cut short.
        {"a surrogate cut short", "\xED\xA0", Malformed, 1, 0},
    };
    for (const Case& c : cases) {
        const Utf8Step step = decode_utf8(c.bytes);
        EXPECT_EQ(step.status, c.status) << c.label;
        EXPECT_EQ(step.length, c.length) << c.label;
        // The code point is compared only for valid steps, since the cases give no meaningful
        // value for the others.
        if (c.status == Valid) {
            EXPECT_EQ(step.code_point, c.code_point) << c.label;
        }
    }
}

}  // namespace
}  // namespace vantorell::unicode
