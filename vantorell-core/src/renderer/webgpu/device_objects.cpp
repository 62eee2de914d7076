/*
 * Helpers that fill WebGPU descriptors for shader modules, bind group and pipeline layouts,
 * initialised buffers, layout entries and colour passes. Each returns the adopted handle or entry.
 */
#include "renderer/webgpu/device_objects.h"

#include <cstring>

#include "renderer/webgpu/labelled_pass.h"
#include "renderer/webgpu/strings.h"

namespace vantorell::gpu {

ShaderModule create_shader_module(const Device& device, std::string_view label, std::string_view wgsl) {
    WGPUShaderSourceWGSL source{};
    source.code = string_view(wgsl);
    WGPUShaderModuleDescriptor descriptor{};
    // The WGSL source is chained to the descriptor. It is a local, and it only has to outlive the
    // create call.
    descriptor.nextInChain = &source.chain;
    descriptor.label = string_view(label);
    return ShaderModule::adopt(wgpuDeviceCreateShaderModule(device.get(), &descriptor));
}

BindGroupLayout create_bind_group_layout(const Device& device, std::string_view label,
                                         std::span<const WGPUBindGroupLayoutEntry> entries) {
    WGPUBindGroupLayoutDescriptor descriptor{};
    descriptor.label = string_view(label);
    descriptor.entryCount = entries.size();
    descriptor.entries = entries.data();
    return BindGroupLayout::adopt(wgpuDeviceCreateBindGroupLayout(device.get(), &descriptor));
}

PipelineLayout create_pipeline_layout(const Device& device, std::string_view label,
                                      std::span<const WGPUBindGroupLayout> groups) {
    WGPUPipelineLayoutDescriptor descriptor{};
    descriptor.label = string_view(label);
    descriptor.bindGroupLayoutCount = groups.size();
    descriptor.bindGroupLayouts = groups.data();
    return PipelineLayout::adopt(wgpuDeviceCreatePipelineLayout(device.get(), &descriptor));
}

Buffer create_buffer_with_contents(const Device& device, std::string_view label, WGPUBufferUsage usage,
                                   std::span<const std::uint8_t> contents) {
    WGPUBufferDescriptor descriptor{};
    descriptor.label = string_view(label);
    descriptor.usage = usage;
    // A buffer mapped at creation must have a size that is a multiple of 4.
    descriptor.size = (contents.size() + 3) / 4 * 4;
    descriptor.mappedAtCreation = 1;
    Buffer buffer = Buffer::adopt(wgpuDeviceCreateBuffer(device.get(), &descriptor));
    // A failed creation returns the empty handle before anything is mapped.
    if (!buffer) return buffer;
    if (void* mapped = wgpuBufferGetMappedRange(buffer.get(), 0, static_cast<std::size_t>(descriptor.size))) {
        // Zeroing the whole range clears the padding past the contents. 5 bytes give size 8, bytes
        // 5 to 7 zero.
        std::memset(mapped, 0, static_cast<std::size_t>(descriptor.size));
        // Empty contents give a size of 0, and nothing is copied.
        if (!contents.empty()) std::memcpy(mapped, contents.data(), contents.size());
    }
    // Unmapping even when no range came back leaves the buffer unmapped and usable.
    wgpuBufferUnmap(buffer.get());
    return buffer;
}

WGPUBindGroupLayoutEntry texture_entry(std::uint32_t binding, WGPUTextureSampleType sample_type,
                                       WGPUShaderStage visibility) {
    WGPUBindGroupLayoutEntry entry{};
    entry.binding = binding;
    entry.visibility = visibility;
    entry.texture.sampleType = sample_type;
    // Only plain 2-D, single-sampled textures fit these entries.
    entry.texture.viewDimension = WGPUTextureViewDimension_2D;
    entry.texture.multisampled = 0;
    return entry;
}

WGPUBindGroupLayoutEntry filtering_sampler_entry(std::uint32_t binding, WGPUShaderStage visibility) {
    WGPUBindGroupLayoutEntry entry{};
    entry.binding = binding;
    entry.visibility = visibility;
    entry.sampler.type = WGPUSamplerBindingType_Filtering;
    return entry;
}

WGPUBindGroupLayoutEntry uniform_entry(std::uint32_t binding, WGPUShaderStage visibility, bool dynamic_offset) {
    WGPUBindGroupLayoutEntry entry{};
    entry.binding = binding;
    entry.visibility = visibility;
    entry.buffer.type = WGPUBufferBindingType_Uniform;
    entry.buffer.hasDynamicOffset = dynamic_offset ? 1 : 0;
    // A minimum size of 0 leaves the layout without a size check of its own; the bound buffer is
    // checked against the shader when it is used.
    entry.buffer.minBindingSize = 0;
    return entry;
}

RenderPassEncoder begin_color_pass(const CommandEncoder& encoder, WGPUTextureView target,
                                   std::optional<WGPUColor> clear) {
    // Forwards the target and the optional clear colour to begin_render_pass, with its second
    // argument left default.
    return begin_render_pass(encoder, {}, target, clear);
}

}  // namespace vantorell::gpu
