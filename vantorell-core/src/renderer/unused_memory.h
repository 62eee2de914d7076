#pragma once

// Hands memory that is no longer used back to the system. The workers rasterise full-size
// images in their own malloc arenas, and Dawn keeps its upload ring and recycled blocks of
// device memory for later uploads; once the images are uploaded, all of it would stay
// resident for the whole run of a screensaver that uploads little afterwards.

#include "renderer/webgpu/handle.h"

namespace vantorell::renderer {

// The heap's free pages, after a large image has been uploaded and released; walks the
// arenas.
void return_free_heap_pages();

// The heap's free pages and what the device keeps for later uploads. Call once the uploads
// of a start-up are over, on a frame after the last one (what is still in flight stays);
// takes the device's lock. Not after every restyle: the next one would map all of it again.
void return_unused_memory(const gpu::Device& device);

}  // namespace vantorell::renderer
