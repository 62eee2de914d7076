#include "renderer/svg/texture_binding.h"

#include <array>

#include "renderer/svg/pipeline_state.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/webgpu/strings.h"

namespace vantorell::renderer {

namespace {

// Dawn gives back the memory of released textures and staging buffers only when it ticks,
// and it ticks on a queue submission. Uploads without a frame submitted in between (a
// worker preparing a face, a restyle) would otherwise each map fresh driver memory and pay
// its page faults; an empty submission adds no work but lets Dawn reclaim what is done,
// and hands a pending write to the driver at once.
void submit_nothing(const gpu::Queue& queue) {
    wgpuQueueSubmit(queue.get(), 0, nullptr);
}

}  // namespace

gpu::BindGroupLayout create_texture_bind_group_layout(const gpu::Device& device) {
    const std::array entries = {
        gpu::texture_entry(0, WGPUTextureSampleType_Float, WGPUShaderStage_Fragment),
        gpu::filtering_sampler_entry(1, WGPUShaderStage_Fragment),
    };
    return gpu::create_bind_group_layout(device, "texture_bind_group_layout", entries);
}

TextureBinding create_texture_bind_group(const gpu::Device& device, const gpu::Queue& queue, const Pixmap& pixmap,
                                         std::string_view label) {
    const WGPUExtent3D size{pixmap.width(), pixmap.height(), 1};
    submit_nothing(queue);  // reclaim before allocating, so the new texture can reuse it

    WGPUTextureDescriptor texture_descriptor{};
    texture_descriptor.label = gpu::string_view(label);
    texture_descriptor.usage = WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding;
    texture_descriptor.dimension = WGPUTextureDimension_2D;
    texture_descriptor.size = size;
    texture_descriptor.format = WGPUTextureFormat_RGBA8Unorm;
    texture_descriptor.mipLevelCount = 1;
    texture_descriptor.sampleCount = 1;
    gpu::Texture texture = gpu::Texture::adopt(wgpuDeviceCreateTexture(device.get(), &texture_descriptor));

    WGPUTexelCopyTextureInfo destination{};
    destination.texture = texture.get();
    destination.mipLevel = 0;
    destination.origin = WGPUOrigin3D{0, 0, 0};
    destination.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferLayout layout{};
    layout.offset = 0;
    layout.bytesPerRow = 4 * pixmap.width();
    layout.rowsPerImage = pixmap.height();
    const auto pixels = pixmap.data();
    wgpuQueueWriteTexture(queue.get(), &destination, pixels.data(), pixels.size(), &layout, &size);
    submit_nothing(queue);  // the copy starts now; its staging is reclaimable once it is done

    gpu::TextureView view = gpu::TextureView::adopt(wgpuTextureCreateView(texture.get(), nullptr));

    const gpu::Sampler sampler = create_clamped_sampler(device, {}, WGPUFilterMode_Linear);

    const gpu::BindGroupLayout bind_group_layout = create_texture_bind_group_layout(device);
    std::array<WGPUBindGroupEntry, 2> entries{};
    entries[0].binding = 0;
    entries[0].textureView = view.get();
    entries[1].binding = 1;
    entries[1].sampler = sampler.get();
    WGPUBindGroupDescriptor bind_group_descriptor{};
    bind_group_descriptor.label = gpu::string_view("texture_bind_group");
    bind_group_descriptor.layout = bind_group_layout.get();
    bind_group_descriptor.entryCount = entries.size();
    bind_group_descriptor.entries = entries.data();
    gpu::BindGroup bind_group = gpu::BindGroup::adopt(wgpuDeviceCreateBindGroup(device.get(), &bind_group_descriptor));

    // The sampler and the layout handles go here; the bind group keeps what it needs.
    return TextureBinding{std::move(bind_group), std::move(texture), std::move(view)};
}

}  // namespace vantorell::renderer
