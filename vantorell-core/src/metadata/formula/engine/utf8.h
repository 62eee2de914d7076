#pragma once

// Just enough UTF-8 for the tokeniser: code point lengths and Unicode white space.

#include <cstddef>
#include <string_view>

namespace vantorell::expr {

// The byte length of the UTF-8 sequence that starts at `pos` (1 for a malformed byte, which
// then stands for itself).
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos);

// The code point of the sequence at `pos` of `length` bytes (a malformed byte gives itself).
char32_t utf8_code_point(std::string_view text, std::size_t pos, std::size_t length);

// Whether the sequence at `pos` (of utf8_sequence_length bytes) is a White_Space character.
bool is_unicode_whitespace_at(std::string_view text, std::size_t pos);

}  // namespace vantorell::expr
