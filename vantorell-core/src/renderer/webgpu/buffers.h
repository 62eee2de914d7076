#pragma once

// Buffers made empty for later queue writes, and bind groups over buffers and textures.

#include <cstdint>
#include <span>
#include <string_view>

#include "renderer/webgpu/handle.h"

namespace vantorell::gpu {

// A zero-filled buffer of `size` bytes, not mapped at creation, filled later by queue writes.
Buffer create_buffer(const Device& device, std::string_view label, WGPUBufferUsage usage,
                     std::uint64_t size);

// The same with usage uniform and copy destination.
Buffer create_uniform_buffer(const Device& device, std::string_view label, std::uint64_t size);

// Entries of a bind group: a whole buffer (offset 0, no size limit), a texture view, or a
// sampler, at a binding.
WGPUBindGroupEntry buffer_binding(std::uint32_t binding, const Buffer& buffer);
WGPUBindGroupEntry texture_view_binding(std::uint32_t binding, const TextureView& view);
WGPUBindGroupEntry sampler_binding(std::uint32_t binding, const Sampler& sampler);

BindGroup create_bind_group(const Device& device, std::string_view label,
                            const BindGroupLayout& layout,
                            std::span<const WGPUBindGroupEntry> entries);

// Queues a write of the bytes at `offset` of the buffer.
void write_buffer(const Queue& queue, const Buffer& buffer, std::uint64_t offset,
                  std::span<const std::uint8_t> bytes);

}  // namespace vantorell::gpu
