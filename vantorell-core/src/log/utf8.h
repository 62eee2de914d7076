#pragma once

// Well-formed UTF-8 for log lines: messages may carry bytes from outside (paths, arguments).
// Overlong forms, surrogates and values past U+10FFFF are not well-formed.

#include <string>
#include <string_view>

namespace vantorell::log {

bool is_valid_utf8(std::string_view text);

// Appends text with U+FFFD in place of each byte that starts no well-formed sequence.
void append_valid_utf8(std::string& out, std::string_view text);

}  // namespace vantorell::log
