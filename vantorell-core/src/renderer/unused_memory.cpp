#include "renderer/unused_memory.h"

#include <malloc.h>

namespace vantorell::renderer {

void return_free_heap_pages() {
    // Every arena, not only the calling thread's: the images were made on workers.
    ::malloc_trim(0);
}

void return_unused_memory(const gpu::Device& device) {
    return_free_heap_pages();
    (void)dawn::native::ReduceMemoryUsage(device.get());
}

}  // namespace vantorell::renderer
