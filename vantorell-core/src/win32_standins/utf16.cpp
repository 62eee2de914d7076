/*
 * Converts text between UTF-8 and UTF-16, replacing what cannot be decoded with U+FFFD. to_utf16
 * steps through the bytes with unicode::decode_utf8 and splits code points above U+FFFF into
 * surrogate pairs. from_utf16 joins well-formed pairs back and writes each code point as one to
 * four UTF-8 bytes, so a round trip through both repairs invalid UTF-8.
 */
#include "win32_standins/utf16.h"

#include "unicode/utf8_decode.h"

namespace vantorell::win32 {

// UTF-8 to UTF-16; a byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string to_utf16(std::string_view text) {
    std::u16string out;
    while (!text.empty()) {
        const unicode::Utf8Step step = unicode::decode_utf8(text);
        char32_t cp = step.valid() ? step.code_point : 0xFFFD;
        // A bad sequence consumes only its first byte, so decoding resumes at the next byte and
        // each bad byte gives its own U+FFFD.
        text.remove_prefix(step.valid() ? step.length : 1);
        if (cp >= 0x10000) {
            // For U+1F600 this leaves 0xF600, which splits into 0x3D and 0x200 and gives the pair
            // 0xD83D 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string from_utf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace vantorell::win32
