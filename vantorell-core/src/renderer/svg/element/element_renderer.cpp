/*
 * The single indexed draw that every quad part records.
 */
#include "renderer/svg/element/element_renderer.h"

#include "renderer/svg/quad.h"

namespace vantorell::renderer {

void draw_quad_indices(WGPURenderPassEncoder pass) {
    // The index count follows QUAD_INDICES, so it stays in step with the shared index buffer.
    wgpuRenderPassEncoderDrawIndexed(pass, static_cast<std::uint32_t>(QUAD_INDICES.size()), 1, 0, 0,
                                     0);
}

}  // namespace vantorell::renderer
