/*
 * Walks a start tag's bytes once. It goes past the element name, then for each attribute past its
 * name, up to the opening quote and on to the matching quote, and records each value's range
 * shifted by offset. Example: for <a x="1" y='2'> at offset 10 the ranges are {16,17} and {22,23}.
 */
#include "svg/xml/start_tag_scanner.h"

namespace vantorell::xml {

namespace {

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_namespace_declaration(std::string_view name) {
    return name == "xmlns" || name.starts_with("xmlns:");
}

}  // namespace

std::vector<SourceRange> scan_attribute_value_ranges(std::string_view tag, std::size_t offset) {
    std::vector<SourceRange> ranges;
    // Works whether or not the tag starts with '<'.
    std::size_t i = tag.starts_with('<') ? 1 : 0;
    while (i < tag.size() && !is_xml_space(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;

    while (i < tag.size()) {
        while (i < tag.size() && is_xml_space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] == '/' || tag[i] == '>') break;
        const std::size_t name_start = i;
        while (i < tag.size() && tag[i] != '=' && !is_xml_space(tag[i])) ++i;
        const std::string_view name = tag.substr(name_start, i - name_start);
        while (i < tag.size() && tag[i] != '\'' && tag[i] != '"') ++i;
        if (i >= tag.size()) break;
        const char quote = tag[i++];
        const std::size_t value_start = i;
        while (i < tag.size() && tag[i] != quote) ++i;
        const std::size_t value_end = i;
        // A value with no closing quote runs to the end of the tag.
        if (i < tag.size()) ++i;  // the closing quote
        // Declarations are left out so that the ranges line up index for index with expat's
        // attribute list.
        if (!is_namespace_declaration(name)) {
            ranges.push_back(SourceRange{offset + value_start, offset + value_end});
        }
    }
    return ranges;
}

}  // namespace vantorell::xml
