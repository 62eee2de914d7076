#pragma once

// The previous look while it fades out over the new one: its parts and background, the
// window-sized image it is drawn into each frame, and the opacity it is laid over with.

#include <chrono>
#include <cstdint>
#include <optional>

#include "metadata/fade_duration.h"
#include "renderer/svg/crossfade_pipeline.h"
#include "renderer/svg/hand_scissors.h"
#include "renderer/svg/startup_preparation.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/webgpu/handle.h"

namespace vantorell::renderer {

// "Crossfade Old Frame" with its view and the "Crossfade Bind Group" over it and the
// opacity buffer; the size of the surface texture it was made for.
struct CrossfadeFrame {
    gpu::Texture texture;
    gpu::TextureView view;
    gpu::BindGroup bind_group;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct Crossfade {
    ElementRenderers old_renderers;
    TextureBinding old_background;
    HandScissors old_scissors;
    // Made for the first surface texture drawn during the fade, at that texture's size (a
    // configured side of 0 is a 1-pixel texture), and again if the size differs.
    std::optional<CrossfadeFrame> old_frame;
    std::chrono::steady_clock::time_point start;
    FadeDuration duration{0};
    gpu::Buffer opacity_buffer;  // "Crossfade Opacity", 16 bytes
};

// "Crossfade Opacity": 16 bytes, uniform and copy destination.
gpu::Buffer create_crossfade_opacity_buffer(const gpu::Device& device);

// The old-frame texture (texture binding and render attachment, in the surface format) and
// its bind group.
CrossfadeFrame create_crossfade_frame(const gpu::Device& device, const CrossfadePipeline& pipeline,
                                      const gpu::Buffer& opacity_buffer, WGPUTextureFormat format,
                                      std::uint32_t width, std::uint32_t height);

// "Crossfade Render Pass": lays the old frame over what `target` holds at `opacity`
// (written into the opacity buffer first).
void draw_crossfade(const gpu::Queue& queue, const gpu::CommandEncoder& encoder,
                    WGPUTextureView target, const CrossfadePipeline& pipeline,
                    const Crossfade& crossfade, float opacity);

}  // namespace vantorell::renderer
