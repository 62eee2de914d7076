#pragma once

// Conversions between the API's string views and the program's strings.

#include <string>
#include <string_view>

#include "renderer/webgpu/webgpu.h"

namespace vantorell::gpu {

inline WGPUStringView string_view(std::string_view text) { return WGPUStringView{text.data(), text.size()}; }

inline std::string to_string(WGPUStringView view) {
    if (view.data == nullptr) return {};
    if (view.length == WGPU_STRLEN) return std::string(view.data);
    return std::string(view.data, view.length);
}

}  // namespace vantorell::gpu
