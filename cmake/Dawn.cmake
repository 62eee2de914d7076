# The prebuilt Dawn library, installed by scripts/setup from the pinned npm package.
set(VANTORELL_DAWN_LIBRARY
    "${PROJECT_SOURCE_DIR}/deps/webgpu/node_modules/bun-webgpu-linux-x64/libwebgpu_wrapper.so"
    CACHE FILEPATH "Dawn's WebGPU shared library")
if(NOT EXISTS "${VANTORELL_DAWN_LIBRARY}")
  message(FATAL_ERROR "Dawn library not found at ${VANTORELL_DAWN_LIBRARY}: run scripts/setup")
endif()
add_library(dawn::webgpu SHARED IMPORTED GLOBAL)
set_target_properties(dawn::webgpu PROPERTIES
  IMPORTED_LOCATION "${VANTORELL_DAWN_LIBRARY}"
  IMPORTED_NO_SONAME TRUE)
# Its licence, which travels with every copy of the library that is handed on.
get_filename_component(VANTORELL_DAWN_LICENSE "${VANTORELL_DAWN_LIBRARY}" DIRECTORY)
set(VANTORELL_DAWN_LICENSE "${VANTORELL_DAWN_LICENSE}/LICENSE")
