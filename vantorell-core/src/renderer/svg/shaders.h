#pragma once

// The WGSL sources of the clock's four shaders, each with the entry points vs_main and
// fs_main.

#include <string_view>

namespace vantorell::renderer {

extern const std::string_view STATIC_SHADER;     // background and static parts
extern const std::string_view DYNAMIC_SHADER;    // turning parts
extern const std::string_view FADE_SHADER;       // glyph changes
extern const std::string_view CROSSFADE_SHADER;  // old look over new look

}  // namespace vantorell::renderer
