#include <fmt/format.h>

#include "metadata/formula/formula.h"
#include "unicode/utf8_decode.h"

namespace vantorell {

namespace {

// Controls, line and paragraph separators and the invisible format characters that would
// hide or reorder text in a log line.
bool needs_escape(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF;
}

}  // namespace

std::string quoted_literal(std::string_view text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        const unicode::Utf8Step step = unicode::decode_utf8(text.substr(i));
        if (!step.valid()) {
            // Only the one byte is consumed and decoding resumes at the next byte, so each bad
            // byte yields its own replacement escape.
            out += "\\u{fffd}";  // a malformed byte
            ++i;
            continue;
        }
        const std::size_t length = step.length;
        const char32_t cp = step.code_point;
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (needs_escape(cp)) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
                } else {
                    out.append(text.substr(i, length));
                }
        }
        i += length;
    }
    out += '"';
    return out;
}

}  // namespace vantorell
