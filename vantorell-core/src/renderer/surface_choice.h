#pragma once

// How the window surface is set up from what it offers for an adapter.

#include <span>

#include "renderer/webgpu/webgpu.h"
#include "result.h"

namespace vantorell::renderer {

struct SurfaceChoice {
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    WGPUPresentMode present_mode = WGPUPresentMode_Undefined;
    WGPUCompositeAlphaMode alpha_mode = WGPUCompositeAlphaMode_Auto;
};

// Each list in the interface's order of preference. The format is the first that is not
// sRGB (so colours reach the screen unchanged), else the first; present and alpha mode
// are the first. An empty list is an error: a surface whose window has gone offers none. So
// is a surface that cannot be opaque (a window of a visual with alpha bits, on Mesa's
// drivers): the graphics interface configures only opaque ones.
Result<SurfaceChoice> choose_surface(std::span<const WGPUTextureFormat> formats,
                                     std::span<const WGPUPresentMode> present_modes,
                                     std::span<const WGPUCompositeAlphaMode> alpha_modes);

}  // namespace vantorell::renderer
