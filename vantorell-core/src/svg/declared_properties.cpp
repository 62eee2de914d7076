/*
 * Reads what an element declares and small pieces of CSS text. any_property walks the element's
 * attributes without a namespace, splits its style attribute into declarations, and hands each
 * name and trimmed value to a callback until the callback answers true. Only names from the style
 * attribute are lowered; attribute names pass as written. names_property searches style sheet text
 * for whole names, and is_none and url_target read single values.
 */
#include "svg/declared_properties.h"

#include <algorithm>
#include <string>

namespace vantorell::svg {
namespace {

constexpr std::string_view SPACE = " \t\n\r\f";

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    // Both ranges are given, so lengths must match: "NONE" equals "none" but "nones" does not.
    // Only `text` is lowered, so `lower_word` must already be lower case.
    return std::equal(text.begin(), text.end(), lower_word.begin(), lower_word.end(),
                      [](char a, char b) { return ascii_lower(a) == b; });
}

}  // namespace

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool is_css_name_char(char c) {
    return c == '-' || c == '_' || (c >= '0' && c <= '9') ||
           (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string_view trimmed(std::string_view text) {
    // For all-space text find_first_not_of gives npos; clamping it to size() empties the view.
    text.remove_prefix(std::min(text.find_first_not_of(SPACE), text.size()));
    // On empty text npos + 1 wraps to 0, so the result stays empty.
    return text.substr(0, text.find_last_not_of(SPACE) + 1);
}

bool names_property(std::string_view text, std::string_view lower_word) {
    for (auto at = text.begin();; ++at) {
        at = std::search(at, text.end(), lower_word.begin(), lower_word.end(),
                         [](char a, char b) { return ascii_lower(a) == b; });
        if (at == text.end()) return false;
        const auto after = at + static_cast<std::ptrdiff_t>(lower_word.size());
        // A match touching a name character is rejected and the search resumes one past its start:
        // in "fill-opacity", "opacity" follows '-' and is skipped.
        if ((at == text.begin() || !is_css_name_char(*(at - 1))) &&
            (after == text.end() || !is_css_name_char(*after))) {
            return true;
        }
    }
}

bool any_property(const xml::Node& node,
                  const std::function<bool(std::string_view, std::string_view)>& found) {
    for (const xml::Attribute& attribute : node.attributes) {
        if (!attribute.namespace_uri.empty()) continue;
        if (attribute.local_name != "style") {
            if (found(attribute.local_name, trimmed(attribute.value))) return true;
            continue;
        }
        std::string_view declarations = attribute.value;
        while (!declarations.empty()) {
            const std::size_t end = std::min(declarations.find(';'), declarations.size());
            const std::string_view declaration = declarations.substr(0, end);
            // Dropping end + 1 also removes the ';'. The clamp lets the last declaration, which
            // has no ';', empty the view.
            declarations.remove_prefix(std::min(end + 1, declarations.size()));
            const std::size_t colon = declaration.find(':');
            if (colon == std::string_view::npos) continue;
            std::string name(trimmed(declaration.substr(0, colon)));
            std::transform(name.begin(), name.end(), name.begin(), ascii_lower);
            std::string_view value = trimmed(declaration.substr(colon + 1));
            // Cuts "!important" and anything after the '!'.
            if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) {
                value = trimmed(value.substr(0, bang));
            }
            if (found(name, value)) return true;
        }
    }
    return false;
}

bool is_none(std::string_view value, std::string_view none) {
    return value.empty() || equals_ignoring_case(value, none);
}

std::string_view url_target(std::string_view value) {
    const std::size_t open = value.find("url(");
    if (open == std::string_view::npos) return {};
    const std::size_t close = value.find(')', open);
    if (close == std::string_view::npos) return {};
    // 4 is the length of "url(". For "url( '#a' )" the target is " '#a' ", which the quote
    // trimming turns into "#a" and the return into "a".
    std::string_view target = value.substr(open + 4, close - open - 4);
    constexpr std::string_view QUOTES = " \t\n\r'\"";
    target.remove_prefix(std::min(target.find_first_not_of(QUOTES), target.size()));
    target = target.substr(0, target.find_last_not_of(QUOTES) + 1);
    return target.starts_with('#') ? target.substr(1) : std::string_view{};
}

}  // namespace vantorell::svg
