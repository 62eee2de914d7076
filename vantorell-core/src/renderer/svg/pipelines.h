#pragma once

// The GPU objects shared by every draw of one window: the render pipelines of the clock's
// parts, the glyph fade objects, and the shared quad with its indices.

#include <array>
#include <cstddef>
#include <cstdint>

#include "renderer/webgpu/handle.h"

namespace vantorell::renderer {

// Which pipeline draws a part; only a hand is Dynamic.
enum class PipelineKind : std::uint8_t { Static = 0, Dynamic = 1 };

struct FadePipeline {
    gpu::RenderPipeline pipeline;        // "Fade Pipeline"
    gpu::BindGroupLayout digits_layout;  // "Fade Digits Layout": two glyph textures and a sampler
    gpu::BindGroupLayout uniform_layout; // "Fade Uniform Layout": the Fade block, dynamic offset
    gpu::Sampler sampler;                // "Fade Sampler": nearest, clamped
};

// Read-only once made, except the contents of vertex_buffer; shared by reference counting
// (std::shared_ptr) among the renderer, the loading indicator and the workers.
struct ClockPipelines {
    std::array<gpu::RenderPipeline, 2> render_pipelines;  // by PipelineKind
    FadePipeline fade;
    gpu::Buffer vertex_buffer;  // "Vertex Buffer": four QuadVertex, vertex and copy destination
    gpu::Buffer index_buffer;   // "Index Buffer": QUAD_INDICES as 16-bit
    gpu::BindGroupLayout transform_bind_group_layout;  // group 1 of the Dynamic Pipeline

    const gpu::RenderPipeline& pipeline(PipelineKind kind) const {
        return render_pipelines[static_cast<std::size_t>(kind)];
    }
};

inline constexpr std::uint64_t VERTEX_BUFFER_SIZE = 80;
inline constexpr std::uint64_t INDEX_BUFFER_SIZE = 12;

// Never fails: the descriptors are fixed and valid for every surface format the set-up
// chooses. The vertex buffer starts as the full-window quad.
ClockPipelines create_pipelines(const gpu::Device& device, WGPUTextureFormat format);

FadePipeline create_fade_pipeline(const gpu::Device& device, WGPUTextureFormat format);

}  // namespace vantorell::renderer
