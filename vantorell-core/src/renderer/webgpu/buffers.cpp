/*
 * Thin wrappers that fill WebGPU descriptors for buffers, bind group entries and bind groups, and
 * adopt the handle each call creates.
 */
#include "renderer/webgpu/buffers.h"

#include "renderer/webgpu/strings.h"

namespace vantorell::gpu {

Buffer create_buffer(const Device& device, std::string_view label, WGPUBufferUsage usage,
                     std::uint64_t size) {
    WGPUBufferDescriptor descriptor{};
    descriptor.label = string_view(label);
    descriptor.usage = usage;
    descriptor.size = size;
    // Not mapped, so the contents must arrive through write_buffer or another queue write.
    descriptor.mappedAtCreation = 0;
    return Buffer::adopt(wgpuDeviceCreateBuffer(device.get(), &descriptor));
}

Buffer create_uniform_buffer(const Device& device, std::string_view label, std::uint64_t size) {
    // CopyDst is what lets write_buffer fill the uniform buffer afterwards.
    return create_buffer(device, label, WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst, size);
}

WGPUBindGroupEntry buffer_binding(std::uint32_t binding, const Buffer& buffer) {
    WGPUBindGroupEntry entry{};
    entry.binding = binding;
    entry.buffer = buffer.get();
    entry.offset = 0;
    // WGPU_WHOLE_SIZE binds from the offset to the buffer's end, whatever its size.
    entry.size = WGPU_WHOLE_SIZE;
    return entry;
}

WGPUBindGroupEntry texture_view_binding(std::uint32_t binding, const TextureView& view) {
    WGPUBindGroupEntry entry{};
    entry.binding = binding;
    entry.textureView = view.get();
    return entry;
}

WGPUBindGroupEntry sampler_binding(std::uint32_t binding, const Sampler& sampler) {
    WGPUBindGroupEntry entry{};
    entry.binding = binding;
    entry.sampler = sampler.get();
    return entry;
}

BindGroup create_bind_group(const Device& device, std::string_view label,
                            const BindGroupLayout& layout,
                            std::span<const WGPUBindGroupEntry> entries) {
    WGPUBindGroupDescriptor descriptor{};
    descriptor.label = string_view(label);
    descriptor.layout = layout.get();
    descriptor.entryCount = entries.size();
    // The descriptor points into `entries`, which need only live until the create call returns.
    descriptor.entries = entries.data();
    return BindGroup::adopt(wgpuDeviceCreateBindGroup(device.get(), &descriptor));
}

void write_buffer(const Queue& queue, const Buffer& buffer, std::uint64_t offset,
                  std::span<const std::uint8_t> bytes) {
    // Only queued: the bytes reach the buffer when the queue runs, ahead of work submitted after
    // this call.
    wgpuQueueWriteBuffer(queue.get(), buffer.get(), offset, bytes.data(), bytes.size());
}

}  // namespace vantorell::gpu
