#pragma once

#include <string_view>

namespace vantorell {

// Removes Unicode White_Space from both ends of UTF-8 text.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace vantorell
