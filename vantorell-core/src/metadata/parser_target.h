#pragma once

#include <string_view>

namespace vantorell {

// Every warning about a face's metadata is logged under this target.
inline constexpr std::string_view PARSER_TARGET = "vantorell_core::metadata::parser";

}  // namespace vantorell
