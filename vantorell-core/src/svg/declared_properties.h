#pragma once

// The properties an element of the face declares, read from its attributes and its style
// attribute as the SVG library reads them, and the words of CSS text.

#include <functional>
#include <string_view>

#include "svg/xml/xml_document.h"

namespace vantorell::svg {

char ascii_lower(char c);

// Whether the character may stand in a CSS name.
bool is_css_name_char(char c);

// The text without CSS white space around it.
std::string_view trimmed(std::string_view text);

// Whether the text holds the word as a whole property name (so "fill-opacity" holds no
// "opacity"), in any case; `lower_word` is in lower case.
bool names_property(std::string_view text, std::string_view lower_word);

// Calls `found` with each property the element declares (its attributes without a namespace,
// then the declarations of its style attribute), names in lower case where CSS ignores case,
// values trimmed; true as soon as it is.
bool any_property(const xml::Node& node,
                  const std::function<bool(std::string_view, std::string_view)>& found);

// Whether a property's value is empty or `none` (in any case).
bool is_none(std::string_view value, std::string_view none = "none");

// The id that a value's first `url(#id)` names, or "".
std::string_view url_target(std::string_view value);

}  // namespace vantorell::svg
