#pragma once

// The pipeline that lays the previous look over the new one while it fades out.

#include "renderer/webgpu/handle.h"

namespace vantorell::renderer {

struct CrossfadePipeline {
    gpu::RenderPipeline pipeline;  // "Crossfade Pipeline": no vertex buffers, three vertices
    gpu::BindGroupLayout layout;   // "Crossfade Layout": the old frame and the opacity
};

CrossfadePipeline create_crossfade_pipeline(const gpu::Device& device, WGPUTextureFormat format);

}  // namespace vantorell::renderer
