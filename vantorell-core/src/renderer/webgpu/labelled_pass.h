#pragma once

// Command encoders and render passes that carry their labels, so that validation messages
// and captures name the work they belong to.

#include <optional>
#include <string_view>

#include "renderer/webgpu/handle.h"

namespace vantorell::gpu {

CommandEncoder create_command_encoder(const Device& device, std::string_view label);

// A labelled pass over one colour target, no depth or stencil: cleared to `clear` when
// given, else loading what is there; stored.
RenderPassEncoder begin_render_pass(const CommandEncoder& encoder, std::string_view label,
                                    WGPUTextureView target, std::optional<WGPUColor> clear);

// Ends the pass (it must be ended before its encoder finishes).
void end_render_pass(const RenderPassEncoder& pass);

// Finishes the encoder and submits its one command buffer.
void submit(const Queue& queue, const CommandEncoder& encoder);

}  // namespace vantorell::gpu
