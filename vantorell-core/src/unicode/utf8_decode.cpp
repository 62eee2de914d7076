/*
 * Decodes one UTF-8 sequence from the front of some bytes. The lead byte fixes the length and
 * narrows the range allowed for the second byte. That way overlong forms, surrogates and values
 * past U+10FFFF fail at the first byte that rules them out.
 */
#include "unicode/utf8_decode.h"

namespace vantorell::unicode {

Utf8Step decode_utf8(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {Utf8Status::Valid, 1, lead};
    std::size_t length = 0;
    char32_t code_point = 0;
    // Only the second byte gets a narrowed range; the loop resets it so that later bytes take 0x80
    // to 0xBF.
    unsigned char low = 0x80;  // the second byte's range
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only begin overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return {Utf8Status::Malformed, 1, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Example: E2 82 with nothing after gives CutShort with length 2.
        if (i == bytes.size()) return {Utf8Status::CutShort, i, 0};
        const unsigned char next = byte(i);
        // The reported length counts only the bytes before the bad one: E0 80 gives Malformed with
        // length 1.
        if (next < low || next > high) return {Utf8Status::Malformed, i, 0};
        code_point = (code_point << 6) | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {Utf8Status::Valid, length, code_point};
}

}  // namespace vantorell::unicode
