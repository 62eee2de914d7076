/*
 * Creates, for one surface format, the render pipelines, bind group layouts and quad buffers that
 * the clock's draws share. create_pipelines compiles the Static and Dynamic shaders and builds a
 * pipeline layout for each. Static gets the texture group only, and Dynamic also gets a transform
 * group. All three pipelines go through create_quad_pipeline, so they share the vertex layout,
 * winding, culling and blending. Next it uploads the full-window quad and its indices and adds the
 * fade objects. Layouts that later bind groups must match are moved into the returned structs, and
 * every other local handle is released when the call returns.
 */
#include "renderer/svg/pipelines.h"

#include <span>
#include <string_view>

#include "renderer/svg/pipeline_state.h"
#include "renderer/svg/quad.h"
#include "renderer/svg/shaders.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/webgpu/strings.h"

namespace vantorell::renderer {

// The buffers are filled from exactly these objects, so the sizes declared in pipelines.h must
// equal those of the types in quad.h; if they differ, the build fails instead of uploading data of
// the wrong size.
static_assert(sizeof(QuadVertices) == VERTEX_BUFFER_SIZE);
static_assert(sizeof(QUAD_INDICES) == INDEX_BUFFER_SIZE);

namespace {

// The state the Static, Dynamic and Fade pipelines share: one QuadVertex buffer, one
// premultiplied colour target, counter-clockwise triangles with back faces culled.
gpu::RenderPipeline create_quad_pipeline(const gpu::Device& device, std::string_view label,
                                         const gpu::PipelineLayout& layout, const gpu::ShaderModule& module,
                                         WGPUTextureFormat format) {
    std::array<WGPUVertexAttribute, 2> attributes{};
    attributes[0].format = WGPUVertexFormat_Float32x3;
    attributes[0].offset = 0;
    attributes[0].shaderLocation = 0;
    attributes[1].format = WGPUVertexFormat_Float32x2;
    // An offset of 12 is the byte size of the three position floats, so the texture coordinates
    // follow them directly. Locations 0 and 1 must match the inputs of vs_main.
    attributes[1].offset = 12;
    attributes[1].shaderLocation = 1;
    WGPUVertexBufferLayout buffer_layout{};
    buffer_layout.stepMode = WGPUVertexStepMode_Vertex;
    // The stride is 20 bytes, one QuadVertex, so the four vertices of a quad are read back to
    // back.
    buffer_layout.arrayStride = sizeof(QuadVertex);
    buffer_layout.attributeCount = attributes.size();
    buffer_layout.attributes = attributes.data();

    // The descriptor points into this stack object. WebGPU reads descriptors only during the
    // create call, so the object only needs to live until the return.
    const PremultipliedFragment fragment(module, format);

    WGPURenderPipelineDescriptor descriptor{};
    descriptor.label = gpu::string_view(label);
    descriptor.layout = layout.get();
    descriptor.vertex.module = module.get();
    descriptor.vertex.entryPoint = gpu::string_view("vs_main");
    descriptor.vertex.bufferCount = 1;
    descriptor.vertex.buffers = &buffer_layout;
    descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    descriptor.primitive.stripIndexFormat = WGPUIndexFormat_Undefined;
    // QUAD_INDICES wind counter-clockwise. If a quad is mirrored on one axis, for example a
    // pixel_rect_quad with left greater than right, its triangles turn clockwise, get culled and
    // draw nothing.
    descriptor.primitive.frontFace = WGPUFrontFace_CCW;
    descriptor.primitive.cullMode = WGPUCullMode_Back;
    descriptor.primitive.unclippedDepth = 0;
    descriptor.depthStencil = nullptr;
    descriptor.multisample.count = 1;
    // All sample bits are set; with one sample, only the lowest bit has any effect.
    descriptor.multisample.mask = 0xFFFFFFFFu;
    descriptor.multisample.alphaToCoverageEnabled = 0;
    descriptor.fragment = fragment.state();
    return gpu::RenderPipeline::adopt(wgpuDeviceCreateRenderPipeline(device.get(), &descriptor));
}

}  // namespace

ClockPipelines create_pipelines(const gpu::Device& device, WGPUTextureFormat format) {
    // Local handles (shader modules, pipeline layouts, the texture layout) go at the end
    // of this call; the pipelines keep what they need.
    const gpu::ShaderModule static_shader = gpu::create_shader_module(device, "Static Shader", STATIC_SHADER);
    const gpu::ShaderModule dynamic_shader = gpu::create_shader_module(device, "Dynamic Shader", DYNAMIC_SHADER);

    const gpu::BindGroupLayout texture_layout = create_texture_bind_group_layout(device);
    // Binding 0 is a vertex-stage uniform. The true flag is the same one the fade uniform layout
    // uses for its dynamic offset.
    const std::array transform_entries = {gpu::uniform_entry(0, WGPUShaderStage_Vertex, true)};
    gpu::BindGroupLayout transform_layout =
        gpu::create_bind_group_layout(device, "transform_bind_group_layout", transform_entries);

    // Group 0 is the texture layout in both pipelines; only Dynamic adds the transform layout as
    // group 1, which is the order its shader expects.
    const std::array static_groups = {texture_layout.get()};
    const gpu::PipelineLayout static_layout =
        gpu::create_pipeline_layout(device, "Static Pipeline Layout", static_groups);
    const std::array dynamic_groups = {texture_layout.get(), transform_layout.get()};
    const gpu::PipelineLayout dynamic_layout =
        gpu::create_pipeline_layout(device, "Dynamic Pipeline Layout", dynamic_groups);

    // The slots are indexed by the PipelineKind value, the same cast that ClockPipelines::pipeline
    // uses to read them back.
    ClockPipelines pipelines;
    pipelines.render_pipelines[static_cast<std::size_t>(PipelineKind::Static)] =
        create_quad_pipeline(device, "Static Pipeline", static_layout, static_shader, format);
    pipelines.render_pipelines[static_cast<std::size_t>(PipelineKind::Dynamic)] =
        create_quad_pipeline(device, "Dynamic Pipeline", dynamic_layout, dynamic_shader, format);

    // With all four sizes at 1, sx = 1/1 and sy = 1/1, so the corners sit at (±1, ±1) and cover
    // all of clip space whatever the window size.
    const QuadVertices full_window = quad_vertices(1, 1, 1, 1);
    // CopyDst lets later code rewrite this quad in place. The indices never change, so the index
    // buffer has index usage only.
    pipelines.vertex_buffer = gpu::create_buffer_with_contents(
        device, "Vertex Buffer", WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst, gpu::bytes_of(full_window));
    pipelines.index_buffer =
        gpu::create_buffer_with_contents(device, "Index Buffer", WGPUBufferUsage_Index, gpu::bytes_of(QUAD_INDICES));

    pipelines.fade = create_fade_pipeline(device, format);
    // transform_layout is not const, so it can be moved here once both pipelines have been built
    // from its raw handle.
    pipelines.transform_bind_group_layout = std::move(transform_layout);
    return pipelines;
}

FadePipeline create_fade_pipeline(const gpu::Device& device, WGPUTextureFormat format) {
    const gpu::ShaderModule shader = gpu::create_shader_module(device, "Fade Shader", FADE_SHADER);

    // Group 0 of the fade shader: two float glyph textures at bindings 0 and 1 and a filtering
    // sampler at binding 2, all read in the fragment stage.
    const std::array digits_entries = {
        gpu::texture_entry(0, WGPUTextureSampleType_Float, WGPUShaderStage_Fragment),
        gpu::texture_entry(1, WGPUTextureSampleType_Float, WGPUShaderStage_Fragment),
        gpu::filtering_sampler_entry(2, WGPUShaderStage_Fragment),
    };
    gpu::BindGroupLayout digits_layout = gpu::create_bind_group_layout(device, "Fade Digits Layout", digits_entries);
    const std::array uniform_entries = {gpu::uniform_entry(0, WGPUShaderStage_Fragment, true)};
    gpu::BindGroupLayout uniform_layout =
        gpu::create_bind_group_layout(device, "Fade Uniform Layout", uniform_entries);

    const std::array groups = {digits_layout.get(), uniform_layout.get()};
    const gpu::PipelineLayout layout = gpu::create_pipeline_layout(device, "Fade Pipeline Layout", groups);

    FadePipeline fade;
    fade.pipeline = create_quad_pipeline(device, "Fade Pipeline", layout, shader, format);

    // A nearest sampler is allowed in a filtering sampler slot, so this sampler matches binding 2
    // of digits_layout.
    fade.sampler = create_clamped_sampler(device, "Fade Sampler", WGPUFilterMode_Nearest);

    // The layouts are moved in only after the pipeline layout and the pipeline have been built
    // from their raw handles, so later bind groups can be made against them.
    fade.digits_layout = std::move(digits_layout);
    fade.uniform_layout = std::move(uniform_layout);
    return fade;
}

}  // namespace vantorell::renderer
