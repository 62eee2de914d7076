#pragma once

// Creation of the device objects that every pipeline needs, with their labels.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "renderer/webgpu/handle.h"

namespace vantorell::gpu {

ShaderModule create_shader_module(const Device& device, std::string_view label, std::string_view wgsl);

BindGroupLayout create_bind_group_layout(const Device& device, std::string_view label,
                                         std::span<const WGPUBindGroupLayoutEntry> entries);

PipelineLayout create_pipeline_layout(const Device& device, std::string_view label,
                                      std::span<const WGPUBindGroupLayout> groups);

// The bytes of a plain value (an array of vertices, a uniform block) as buffers take them.
template <class T>
std::span<const std::uint8_t> bytes_of(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)};
}

// A buffer created holding `contents` (mapped at creation, so no queue write is needed).
Buffer create_buffer_with_contents(const Device& device, std::string_view label, WGPUBufferUsage usage,
                                   std::span<const std::uint8_t> contents);

// A render pass over one colour target: cleared to `clear` when given, else loaded; stored.
RenderPassEncoder begin_color_pass(const CommandEncoder& encoder, WGPUTextureView target,
                                   std::optional<WGPUColor> clear);

// Layout entries: a 2-D, single-sampled texture; a filtering sampler; a uniform buffer
// without minimum binding size.
WGPUBindGroupLayoutEntry texture_entry(std::uint32_t binding, WGPUTextureSampleType sample_type,
                                       WGPUShaderStage visibility);
WGPUBindGroupLayoutEntry filtering_sampler_entry(std::uint32_t binding, WGPUShaderStage visibility);
WGPUBindGroupLayoutEntry uniform_entry(std::uint32_t binding, WGPUShaderStage visibility, bool dynamic_offset);

}  // namespace vantorell::gpu
