/*
 * Checks and repairs UTF-8 one decoded sequence at a time. Checking stops at the first bad
 * sequence. Repairing appends a replacement for each bad byte and moves on.
 */
#include "log/utf8.h"

#include "unicode/utf8_decode.h"

namespace vantorell::log {

bool is_valid_utf8(std::string_view text) {
    while (!text.empty()) {
        const unicode::Utf8Step step = unicode::decode_utf8(text);
        if (!step.valid()) return false;
        text.remove_prefix(step.length);
    }
    return true;
}

void append_valid_utf8(std::string& out, std::string_view text) {
    while (!text.empty()) {
        const unicode::Utf8Step step = unicode::decode_utf8(text);
        if (step.valid()) {
            out.append(text.substr(0, step.length));
            text.remove_prefix(step.length);
        } else {
            out += "\xEF\xBF\xBD";
            // Skipping one byte rather than a whole bad run lets a valid sequence that starts
            // right after it be kept.
            text.remove_prefix(1);
        }
    }
}

}  // namespace vantorell::log
