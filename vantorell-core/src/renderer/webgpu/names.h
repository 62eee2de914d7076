#pragma once

// The API's names of its enum values, as log lines and error texts show them.

#include <string_view>

#include "renderer/webgpu/webgpu.h"

namespace vantorell::gpu {

std::string_view backend_name(WGPUBackendType backend);
std::string_view adapter_type_name(WGPUAdapterType type);
std::string_view error_type_name(WGPUErrorType type);
std::string_view texture_format_name(WGPUTextureFormat format);

// Whether writing to this format encodes linear colour as sRGB. Only the formats a
// surface can offer matter here.
bool is_srgb(WGPUTextureFormat format);

}  // namespace vantorell::gpu
