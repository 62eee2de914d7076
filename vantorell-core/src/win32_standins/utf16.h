#pragma once

// The text conversions at the seam to the UTF-16 Windows calls.

#include <string>
#include <string_view>

namespace vantorell::win32 {

// UTF-8 to UTF-16; a byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string to_utf16(std::string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string from_utf16(std::u16string_view text);

// Text for a log line or a message: invalid UTF-8 sequences become U+FFFD.
inline std::string replace_invalid_utf8(std::string_view text) {
    return from_utf16(to_utf16(text));
}

}  // namespace vantorell::win32
