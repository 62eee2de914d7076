/*
 * Picks how the window surface is configured from what it offers. It fails when any list is empty
 * or opaque compositing is not offered; otherwise it takes the first non-sRGB format and the first
 * present and alpha modes.
 */
#include "renderer/surface_choice.h"

#include <algorithm>

#include "renderer/webgpu/names.h"

namespace vantorell::renderer {

Result<SurfaceChoice> choose_surface(std::span<const WGPUTextureFormat> formats,
                                     std::span<const WGPUPresentMode> present_modes,
                                     std::span<const WGPUCompositeAlphaMode> alpha_modes) {
    if (formats.empty()) return make_error("the surface offers no texture format");
    if (present_modes.empty()) return make_error("the surface offers no present mode");
    if (alpha_modes.empty()) return make_error("the surface offers no alpha mode");
    if (std::find(alpha_modes.begin(), alpha_modes.end(), WGPUCompositeAlphaMode_Opaque) ==
        alpha_modes.end()) {
        return make_error("the surface cannot be opaque");
    }
    // Offered {BGRA8UnormSrgb, BGRA8Unorm}, the second is chosen; offered only sRGB formats, the
    // first one is chosen.
    const auto linear = std::find_if(formats.begin(), formats.end(),
                                     [](WGPUTextureFormat format) { return !gpu::is_srgb(format); });
    SurfaceChoice choice;
    choice.format = linear != formats.end() ? *linear : formats.front();
    choice.present_mode = present_modes.front();
    choice.alpha_mode = alpha_modes.front();
    return choice;
}

}  // namespace vantorell::renderer
