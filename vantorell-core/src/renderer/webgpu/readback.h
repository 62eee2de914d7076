#pragma once

// A texture of 4-byte texels copied back into a buffer that the CPU can map: the buffer's
// rows are padded to 256 bytes, as the API asks of such copies.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "renderer/webgpu/handle.h"
#include "renderer/webgpu/requests.h"
#include "result.h"

namespace vantorell::gpu {

// Bytes from one row of the copy to the next.
std::uint32_t padded_row_bytes(std::uint32_t width);

// A buffer that one copy of a texture of this size fits, mappable for reading.
Buffer create_readback_buffer(const Device& device, std::string_view label, std::uint32_t width,
                              std::uint32_t height);

// Copies the whole texture into the buffer and submits the copy.
void submit_readback(const Device& device, const Queue& queue, const Texture& texture,
                     const Buffer& buffer, std::uint32_t width, std::uint32_t height);

// Once the copy is done: calls `read` with the index and the texels of each row (width × 4
// bytes), from the top.
template <class ReadRow>
Result<void> read_rows(const Instance& instance, const Buffer& buffer, std::uint32_t width,
                       std::uint32_t height, ReadRow&& read) {
    const std::size_t padded = padded_row_bytes(width);
    return read_mapped(instance, buffer, padded * height, [&](std::span<const std::uint8_t> all) {
        for (std::uint32_t y = 0; y < height; ++y) {
            read(y, all.subspan(padded * y, std::size_t{width} * 4));
        }
    });
}

}  // namespace vantorell::gpu
