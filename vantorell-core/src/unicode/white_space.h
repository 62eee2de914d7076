#pragma once

// Unicode's White_Space property, the one definition of white space for every text reader.

namespace vantorell::unicode {

// Tab, line feed, vertical tab, form feed, carriage return, space, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_white_space(char32_t code_point);

}  // namespace vantorell::unicode
