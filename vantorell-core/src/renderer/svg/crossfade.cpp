/*
 * Builds and draws the GPU side of a cross-fade. The opacity buffer is made once per fade.
 * create_crossfade_frame makes the texture the old look is rendered into, plus a bind group
 * pairing its view with that buffer. draw_crossfade writes the current opacity and records a pass
 * that reads the texture over the target. The frame must have been made with
 * crossfade.opacity_buffer, or the written opacity is not the one the shader sees.
 */
#include "renderer/svg/crossfade.h"

#include <array>

#include "renderer/svg/uniforms.h"
#include "renderer/webgpu/buffers.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/webgpu/labelled_pass.h"
#include "renderer/webgpu/strings.h"

namespace vantorell::renderer {

gpu::Buffer create_crossfade_opacity_buffer(const gpu::Device& device) {
    return gpu::create_uniform_buffer(device, "Crossfade Opacity", sizeof(CrossfadeOpacityUniform));
}

CrossfadeFrame create_crossfade_frame(const gpu::Device& device, const CrossfadePipeline& pipeline,
                                      const gpu::Buffer& opacity_buffer, WGPUTextureFormat format,
                                      std::uint32_t width, std::uint32_t height) {
    WGPUTextureDescriptor descriptor{};
    descriptor.label = gpu::string_view("Crossfade Old Frame");
    // TextureBinding lets the crossfade shader read it; RenderAttachment lets the old look be
    // drawn into it first.
    descriptor.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = WGPUExtent3D{width, height, 1};
    descriptor.format = format;
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = 1;
    CrossfadeFrame frame;
    frame.texture = gpu::Texture::adopt(wgpuDeviceCreateTexture(device.get(), &descriptor));
    frame.view = gpu::TextureView::adopt(wgpuTextureCreateView(frame.texture.get(), nullptr));
    // Binding numbers 0 and 1 must match the entries of pipeline.layout made in
    // create_crossfade_pipeline.
    const std::array entries = {
        gpu::texture_view_binding(0, frame.view),
        gpu::buffer_binding(1, opacity_buffer),
    };
    frame.bind_group =
        gpu::create_bind_group(device, "Crossfade Bind Group", pipeline.layout, entries);
    // The size is stored so the caller can compare it with the next surface texture and rebuild
    // the frame when it differs.
    frame.width = width;
    frame.height = height;
    return frame;
}

void draw_crossfade(const gpu::Queue& queue, const gpu::CommandEncoder& encoder,
                    WGPUTextureView target, const CrossfadePipeline& pipeline,
                    const Crossfade& crossfade, float opacity) {
    const CrossfadeOpacityUniform uniform = CrossfadeOpacityUniform::of(opacity);
    // The queued write runs before the command buffer from this encoder is submitted, so this
    // frame's draw sees this opacity.
    gpu::write_buffer(queue, crossfade.opacity_buffer, 0, gpu::bytes_of(uniform));
    const gpu::RenderPassEncoder pass =
        gpu::begin_render_pass(encoder, "Crossfade Render Pass", target, std::nullopt);
    wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline.pipeline.get());
    // old_frame is dereferenced without a check; it must be set before any call.
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, crossfade.old_frame->bind_group.get(), 0,
                                      nullptr);
    // Three vertices and no vertex buffer: the shader's vs_main makes the positions itself.
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    gpu::end_render_pass(pass);
}

}  // namespace vantorell::renderer
