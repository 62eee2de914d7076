/*
 * Records one render pass for a whole look. The pass first clears the target and draws the
 * background texture with the Static pipeline. Then each element renderer draws in turn with its
 * own pipeline over the shared quad vertex buffer. Before a renderer draws, the scissor rectangle
 * is set from that renderer's hand scissor for the current time, or restored to the whole target.
 */
#include "renderer/svg/svg_clock_draw.h"

#include "renderer/svg/pipelines.h"
#include "renderer/webgpu/labelled_pass.h"

namespace vantorell::renderer {

void draw_clock(const gpu::CommandEncoder& encoder, WGPUTextureView target, std::uint32_t width,
                std::uint32_t height, const ClockPipelines& pipelines, WGPUColor clear_color,
                const TextureBinding& background, const ElementRenderers& renderers,
                const HandScissors& scissors, const ClockTime& time) {
    const gpu::RenderPassEncoder pass =
        gpu::begin_render_pass(encoder, "SvgClock Render Pass", target, clear_color);
    WGPURenderPassEncoder raw = pass.get();
    // The quad buffers are bound once for the background. The vertex buffer is bound again before
    // each renderer, so each one starts from the shared quad whatever the previous renderer bound.
    wgpuRenderPassEncoderSetVertexBuffer(raw, 0, pipelines.vertex_buffer.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetIndexBuffer(raw, pipelines.index_buffer.get(), WGPUIndexFormat_Uint16,
                                        0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetPipeline(raw, pipelines.pipeline(PipelineKind::Static).get());
    // The background's bind group goes in group 0 of the Static pipeline.
    wgpuRenderPassEncoderSetBindGroup(raw, 0, background.bind_group.get(), 0, nullptr);
    draw_quad_indices(raw);

    bool clipped = false;
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const ElementRenderer& renderer = *renderers[i];
        // Scissors are matched to renderers by index. Example: with 2 scissors and 4 renderers,
        // renderers 2 and 3 draw unclipped.
        if (i < scissors.size() && scissors[i]) {
            const PixelRect rect = hand_scissor_at(*scissors[i], time, width, height);
            // A skipped hand leaves the scissor as it was; the next renderer sets its own or
            // resets it.
            if (rect.width == 0 || rect.height == 0) continue;  // nothing of it is in view
            wgpuRenderPassEncoderSetScissorRect(raw, rect.x, rect.y, rect.width, rect.height);
            clipped = true;
        } else if (clipped) {
            wgpuRenderPassEncoderSetScissorRect(raw, 0, 0, width, height);
            clipped = false;
        }
        wgpuRenderPassEncoderSetVertexBuffer(raw, 0, pipelines.vertex_buffer.get(), 0,
                                             WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetPipeline(raw, pipelines.pipeline(renderer.pipeline_index()).get());
        renderer.render(raw, time);
    }
    gpu::end_render_pass(pass);
}

}  // namespace vantorell::renderer
