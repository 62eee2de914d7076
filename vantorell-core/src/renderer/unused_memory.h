#pragma once

// Hands memory that is no longer used back to the system. The workers rasterise full-size
// images in their own malloc arenas, and Dawn keeps its upload ring and recycled blocks of
// device memory for later uploads; once the images are uploaded, all of it would stay
// resident for the whole run of a screensaver that uploads little afterwards.

#include "renderer/webgpu/handle.h"

namespace vantorell::renderer {

// Call on a frame after a large upload, when the GPU has had the time to copy it (what is
// still in flight stays). Walks the heap's arenas and takes the device's lock.
void return_unused_memory(const gpu::Device& device);

}  // namespace vantorell::renderer
