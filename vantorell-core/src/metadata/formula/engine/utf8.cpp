/*
 * Decodes UTF-8 by hand, just far enough to step over characters and to test for Unicode white
 * space. utf8_sequence_length checks the lead and continuation bytes and decodes them with
 * utf8_code_point. It falls back to a length of one for anything malformed, so a caller can always
 * advance by the returned length.
 */
#include "metadata/formula/engine/utf8.h"

#include <cstdint>

namespace vantorell::expr {

namespace {

unsigned char byte_at(std::string_view text, std::size_t pos) {
    return static_cast<unsigned char>(text[pos]);
}

bool is_continuation(std::string_view text, std::size_t pos) {
    return pos < text.size() && (byte_at(text, pos) & 0xC0) == 0x80;
}

}  // namespace

char32_t utf8_code_point(std::string_view text, std::size_t pos, std::size_t length) {
    const unsigned char lead = byte_at(text, pos);
    if (length == 1) return lead;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three and 0x07 for
    // four. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte_at(text, pos + i) & 0x3F);
    return cp;
}

std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
    const unsigned char lead = byte_at(text, pos);
    std::size_t length = 1;
    // C0 and C1 are excluded here, which rules out two-byte overlong forms before decoding.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!is_continuation(text, pos + i)) return 1;
    }
    const char32_t cp = utf8_code_point(text, pos, length);
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 1;
    }
    return length;
}

bool is_unicode_whitespace_at(std::string_view text, std::size_t pos) {
    const std::size_t length = utf8_sequence_length(text, pos);
    const char32_t cp = utf8_code_point(text, pos, length);
    // A lone malformed byte such as 0x85 or 0xA0 decodes to itself with length 1 and is not white
    // space; only the two-byte encodings of those code points are.
    if (length == 1) return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20;
    return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace vantorell::expr
