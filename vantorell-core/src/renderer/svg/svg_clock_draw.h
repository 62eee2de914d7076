#pragma once

// One look of the clock drawn into a target: the clear colour, the background quad, then
// every moving part in order, each hand clipped to what it can cover.

#include <cstdint>

#include "clock_time.h"
#include "renderer/svg/hand_scissors.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/startup_preparation.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/webgpu/handle.h"

namespace vantorell::renderer {

// Records "SvgClock Render Pass" into the encoder. `scissors` are by renderer index (shorter
// or empty: unclipped); the target is width x height pixels.
void draw_clock(const gpu::CommandEncoder& encoder, WGPUTextureView target, std::uint32_t width,
                std::uint32_t height, const ClockPipelines& pipelines, WGPUColor clear_color,
                const TextureBinding& background, const ElementRenderers& renderers,
                const HandScissors& scissors, const ClockTime& time);

}  // namespace vantorell::renderer
