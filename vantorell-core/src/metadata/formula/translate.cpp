/*
 * Rewrites formula text for the expression engine in one left-to-right pass, copying every byte it
 * does not rewrite. A flag tracks whether the scan is inside a double-quoted string, where nothing
 * is rewritten and a backslash carries the next byte along. Outside strings, `$` names, letter-led
 * words and `#` literals are each read as a run and then replaced or copied whole. For example
 * `$hour ge 6 and "a\"b"` becomes `__hour  >=  6  &&  "a\"b"`.
 */
#include "metadata/formula/translate.h"

#include "settings/setting_value.h"

namespace vantorell {

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
    // The colon keeps a prefixed word such as `ns:and` in one run, so it is not taken for an
    // operator.
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == ':';
}

template <class Pred>
std::size_t run_end(std::string_view text, std::size_t pos, Pred pred) {
    while (pos < text.size() && pred(text[pos])) ++pos;
    return pos;
}

}  // namespace

std::string translate_formula(std::string_view text) {
    // Only ASCII characters are ever rewritten, so the text can be read byte by byte: the
    // bytes of other UTF-8 characters are copied as they are.
    std::string out;
    out.reserve(text.size() + 16);
    bool in_string = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (in_string) {
            if (c == '"') {
                in_string = false;
            } else if (c == '\\' && i + 1 < text.size()) {
                out += c;
                ++i;
            }
            out += text[i];
            ++i;
            continue;
        }
        if (c == '"') {
            in_string = true;
            out += c;
            ++i;
        } else if (c == '$') {
            // A `$` with no name after it still gives `__`.
            const std::size_t end = run_end(text, i + 1, is_identifier_char);
            out += "__";
            out += text.substr(i + 1, end - i - 1);
            i = end;
        } else if (is_ascii_letter(c)) {
            const std::size_t end = run_end(text, i, is_identifier_char);
            const std::string_view word = text.substr(i, end - i);
            bool replaced = false;
            for (const auto& [name, symbol] : WORD_OPERATORS) {
                if (word == name) {
                    out += ' ';
                    out += symbol;
                    out += ' ';
                    replaced = true;
                    break;
                }
            }
            if (!replaced) out += word;
            i = end;
        } else if (c == '#') {
            const std::size_t end = run_end(
                text, i + 1, [](char ch) { return is_ascii_letter(ch) || is_ascii_digit(ch); });
            const std::string_view literal = text.substr(i, end - i);
            // Only a `#` with exactly six letters or digits after it is tried as a colour.
            // `#FF8000` is rewritten, while `#fff` and `#FF8000a` are copied unchanged, as is any
            // seven-byte literal that parse_color rejects.
            const auto colour = literal.size() == 7 ? parse_color(literal) : std::nullopt;
            if (colour) {
                out += '"';
                out += format_color(*colour);
                out += '"';
            } else {
                out += literal;
            }
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace vantorell
