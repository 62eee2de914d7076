#include "renderer/heap_trim.h"

#include <malloc.h>

namespace vantorell::renderer {

void return_free_heap_pages() {
    // Every arena, not only the calling thread's: the images were made on workers.
    ::malloc_trim(0);
}

}  // namespace vantorell::renderer
