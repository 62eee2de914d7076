#pragma once

// Formula text as faces write it, turned into the expression engine's input.

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace vantorell {

// The word operators of formula text and the engine operators they stand for.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 7> WORD_OPERATORS = {{
    {"and", "&&"},
    {"or", "||"},
    {"not", "!"},
    {"lt", "<"},
    {"le", "<="},
    {"gt", ">"},
    {"ge", ">="},
}};

// "$name" becomes "__name", word operators their symbols between blanks, "#rrggbb" a quoted
// lower-case colour text; texts inside double quotes pass unchanged.
std::string translate_formula(std::string_view text);

}  // namespace vantorell
