#include "settings/unicode_whitespace.h"

#include <array>

namespace vantorell {
namespace {

// The UTF-8 forms of the White_Space characters outside ASCII. No lead byte is ever a
// continuation byte, so matching one of these at either end of the text cannot cut a
// longer character in two.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

enum class End { Front, Back };

// The byte length of the white space character at that end of text, 0 when there is none.
std::size_t space_at(std::string_view text, End end) {
    if (text.empty()) return 0;
    if (is_ascii_space(end == End::Front ? text.front() : text.back())) return 1;
    for (std::string_view space : kWideSpaces)
        if (end == End::Front ? text.starts_with(space) : text.ends_with(space))
            return space.size();
    return 0;
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
    while (std::size_t n = space_at(text, End::Front)) text.remove_prefix(n);
    while (std::size_t n = space_at(text, End::Back)) text.remove_suffix(n);
    return text;
}

}  // namespace vantorell
