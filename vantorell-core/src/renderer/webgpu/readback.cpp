/*
 * Sizes and fills a CPU-mappable buffer from a texture copy. create_readback_buffer and
 * submit_readback must get the same width and height, so that the copy's row pitch matches the
 * buffer's size before read_rows maps it.
 */
#include "renderer/webgpu/readback.h"

#include "renderer/webgpu/buffers.h"

namespace vantorell::gpu {

// Rounds width × 4 bytes up to a multiple of 256. For example, width 100 gives 400, then (400 +
// 255) / 256 = 2, so 512 bytes.
std::uint32_t padded_row_bytes(std::uint32_t width) { return (width * 4 + 255) / 256 * 256; }

Buffer create_readback_buffer(const Device& device, std::string_view label, std::uint32_t width,
                              std::uint32_t height) {
    return create_buffer(device, label, WGPUBufferUsage_CopyDst | WGPUBufferUsage_MapRead,
                         std::uint64_t{padded_row_bytes(width)} * height);
}

void submit_readback(const Device& device, const Queue& queue, const Texture& texture,
                     const Buffer& buffer, std::uint32_t width, std::uint32_t height) {
    CommandEncoder encoder =
        CommandEncoder::adopt(wgpuDeviceCreateCommandEncoder(device.get(), nullptr));
    WGPUTexelCopyTextureInfo source{};
    source.texture = texture.get();
    WGPUTexelCopyBufferInfo destination{};
    destination.buffer = buffer.get();
    destination.layout.bytesPerRow = padded_row_bytes(width);
    destination.layout.rowsPerImage = height;
    // With source zero-initialised, the copy starts at origin 0 of mip level 0 and is one layer
    // deep.
    const WGPUExtent3D extent{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder.get(), &source, &destination, &extent);
    CommandBuffer commands = CommandBuffer::adopt(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    const WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(queue.get(), 1, &raw);
}

}  // namespace vantorell::gpu
