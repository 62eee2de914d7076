#pragma once

// Pipeline state and samplers that the clock's pipelines share.

#include <string_view>

#include "renderer/webgpu/handle.h"

namespace vantorell::renderer {

// Premultiplied alpha for colour and alpha alike: one, one minus source alpha, add.
inline constexpr WGPUBlendState premultiplied_blend() {
    const WGPUBlendComponent component{WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha};
    return WGPUBlendState{component, component};
}

// The fragment stage of every clock pipeline: "fs_main" writing all four channels of one
// colour target with premultiplied blending. It points into itself: neither copied nor moved.
class PremultipliedFragment {
public:
    PremultipliedFragment(const gpu::ShaderModule& module, WGPUTextureFormat format);
    PremultipliedFragment(const PremultipliedFragment&) = delete;
    PremultipliedFragment& operator=(const PremultipliedFragment&) = delete;

    const WGPUFragmentState* state() const { return &state_; }

private:
    WGPUBlendState blend_;
    WGPUColorTargetState target_{};
    WGPUFragmentState state_{};
};

// Clamped to the edge in all three directions, `filter` for magnification and
// minification, nearest between mip levels, level of detail 0 to 32, no comparison,
// anisotropy 1.
gpu::Sampler create_clamped_sampler(const gpu::Device& device, std::string_view label, WGPUFilterMode filter);

}  // namespace vantorell::renderer
