#include "settings/unicode_whitespace.h"

#include <algorithm>

#include "unicode/utf8_decode.h"
#include "unicode/white_space.h"

namespace vantorell {
namespace {

// The byte length of the white space character at the front of text, 0 when there is none.
std::size_t space_at_front(std::string_view text) {
    if (text.empty()) return 0;
    const unicode::Utf8Step step = unicode::decode_utf8(text);
    return step.valid() && unicode::is_white_space(step.code_point) ? step.length : 0;
}

// The same at the back: the last one to four bytes that make one white space character.
std::size_t space_at_back(std::string_view text) {
    for (std::size_t length = 1; length <= std::min<std::size_t>(4, text.size()); ++length) {
        if (space_at_front(text.substr(text.size() - length)) == length) return length;
    }
    return 0;
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
    while (std::size_t n = space_at_front(text)) text.remove_prefix(n);
    while (std::size_t n = space_at_back(text)) text.remove_suffix(n);
    return text;
}

}  // namespace vantorell
