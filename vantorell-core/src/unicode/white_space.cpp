/*
 * Tests a code point against the fixed White_Space list; for ASCII, the range '\t' to '\r' covers
 * tab through carriage return.
 */
#include "unicode/white_space.h"

namespace vantorell::unicode {

bool is_white_space(char32_t code_point) {
    if (code_point < 0x80) return code_point == ' ' || (code_point >= '\t' && code_point <= '\r');
    return code_point == 0x85 || code_point == 0xA0 || code_point == 0x1680 ||
           (code_point >= 0x2000 && code_point <= 0x200A) || code_point == 0x2028 ||
           code_point == 0x2029 || code_point == 0x202F || code_point == 0x205F ||
           code_point == 0x3000;
}

}  // namespace vantorell::unicode
