#pragma once

// Hands the heap's free pages back to the system. The workers rasterise full-size images in
// their own malloc arenas; once such an image is uploaded and released, its pages would stay
// resident in the arena for the whole run of a screensaver that allocates little afterwards.

namespace vantorell::renderer {

// Call after a large image has been uploaded and released; costs a walk over the arenas.
void return_free_heap_pages();

}  // namespace vantorell::renderer
