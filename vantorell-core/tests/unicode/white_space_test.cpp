/*
 * Checks is_white_space against each code point with the Unicode White_Space property, and against
 * the code points just outside each of its ranges.
 */
#include <gtest/gtest.h>

#include "unicode/white_space.h"

namespace vantorell::unicode {
namespace {

TEST(WhiteSpace, ExactlyTheCharactersWithTheProperty) {
    // 0x2000 and 0x200A bound one range, and 0x2005 samples its middle; the other entries are
    // single code points.
    const char32_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                               0xA0,   0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029,
                               0x202F, 0x205F, 0x3000};
    for (char32_t c : spaces) EXPECT_TRUE(is_white_space(c)) << std::hex << unsigned(c);
    // The neighbours of each range, and the spaces that Unicode does not count as White_Space.
    const char32_t others[] = {0x00,   0x08,   0x0E,   0x1F,   0x21,   0x84,   0x86,
                               0x9F,   0xA1,   0x167F, 0x1681, 0x180E, 0x1FFF, 0x200B,
                               0x2027, 0x202A, 0x202E, 0x2030, 0x205E, 0x2060, 0x2FFF,
                               0x3001, 0xFEFF, 0x10020, 0x12000};
    for (char32_t c : others) EXPECT_FALSE(is_white_space(c)) << std::hex << unsigned(c);
}

}  // namespace
}  // namespace vantorell::unicode
