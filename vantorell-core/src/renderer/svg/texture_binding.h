#pragma once

// The one way a pixmap reaches the GPU: a texture with its view and a bind group ready to
// be group 0 of the Static and Dynamic pipelines.

#include <string_view>

#include "renderer/webgpu/handle.h"
#include "svg/pixmap.h"

namespace vantorell::renderer {

struct TextureBinding {
    gpu::BindGroup bind_group;  // "texture_bind_group": binding 0 the view, binding 1 a sampler
    gpu::Texture texture;       // labelled as asked, the pixmap's size
    gpu::TextureView view;      // the texture's default view
};

// Uploads the premultiplied pixels as they are (rgba8unorm, not sRGB). Safe on worker
// threads: the device is created for use from several threads.
TextureBinding create_texture_bind_group(const gpu::Device& device, const gpu::Queue& queue, const Pixmap& pixmap,
                                         std::string_view label);

// "texture_bind_group_layout": binding 0 a filterable float 2-D texture, binding 1 a
// filtering sampler, both for the fragment stage. Layouts with equal entries are
// interchangeable, so each binding makes its own.
gpu::BindGroupLayout create_texture_bind_group_layout(const gpu::Device& device);

}  // namespace vantorell::renderer
