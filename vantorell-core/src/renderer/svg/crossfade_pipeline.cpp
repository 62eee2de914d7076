/*
 * Builds the render pipeline and the bind-group layout the cross-fade draws with, in the surface's
 * format. The layout is kept next to the pipeline because create_crossfade_frame makes each old
 * frame's bind group against it, and draw_crossfade binds that group at index 0.
 */
#include "renderer/svg/crossfade_pipeline.h"

#include <array>

#include "renderer/svg/pipeline_state.h"
#include "renderer/svg/shaders.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/webgpu/strings.h"

namespace vantorell::renderer {

CrossfadePipeline create_crossfade_pipeline(const gpu::Device& device, WGPUTextureFormat format) {
    const gpu::ShaderModule shader =
        gpu::create_shader_module(device, "Crossfade Shader", CROSSFADE_SHADER);
    // The old frame is read texel for texel, never filtered.
    const std::array entries = {
        gpu::texture_entry(0, WGPUTextureSampleType_UnfilterableFloat, WGPUShaderStage_Fragment),
        gpu::uniform_entry(1, WGPUShaderStage_Fragment, false),
    };
    gpu::BindGroupLayout layout =
        gpu::create_bind_group_layout(device, "Crossfade Layout", entries);
    // A single group, index 0, matching the SetBindGroup index in draw_crossfade.
    const std::array groups = {layout.get()};
    const gpu::PipelineLayout pipeline_layout =
        gpu::create_pipeline_layout(device, "Crossfade Pipeline Layout", groups);

    // The fragment target's format must equal the format of the texture draw_crossfade renders
    // into, or the pass and pipeline do not match.
    const PremultipliedFragment fragment(shader, format);

    WGPURenderPipelineDescriptor descriptor{};
    descriptor.label = gpu::string_view("Crossfade Pipeline");
    descriptor.layout = pipeline_layout.get();
    descriptor.vertex.module = shader.get();
    descriptor.vertex.entryPoint = gpu::string_view("vs_main");
    // No vertex buffers are declared, so no vertex data is bound when the pipeline draws.
    descriptor.vertex.bufferCount = 0;
    descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    descriptor.primitive.cullMode = WGPUCullMode_None;
    descriptor.multisample.count = 1;
    // All sample bits are on, with single sampling.
    descriptor.multisample.mask = 0xFFFFFFFFu;
    descriptor.fragment = fragment.state();

    CrossfadePipeline crossfade;
    crossfade.pipeline =
        gpu::RenderPipeline::adopt(wgpuDeviceCreateRenderPipeline(device.get(), &descriptor));
    // Moved out only after the pipeline is built from pipeline_layout, which is released at
    // return; the group layout handle stays for later bind groups.
    crossfade.layout = std::move(layout);
    return crossfade;
}

}  // namespace vantorell::renderer
