/*
 * Builds the fragment stage that every clock pipeline shares, and a sampler that clamps to the
 * edge. PremultipliedFragment wires its own members by pointer: state_ points at target_, and
 * target_ points at blend_. The pointer from state() is therefore valid only while that object
 * lives where it was constructed.
 */
#include "renderer/svg/pipeline_state.h"

#include "renderer/webgpu/strings.h"

namespace vantorell::renderer {

PremultipliedFragment::PremultipliedFragment(const gpu::ShaderModule& module, WGPUTextureFormat format)
    : blend_(premultiplied_blend()) {
    target_.format = format;
    target_.blend = &blend_;
    target_.writeMask = WGPUColorWriteMask_All;
    state_.module = module.get();
    state_.entryPoint = gpu::string_view("fs_main");
    state_.targetCount = 1;
    state_.targets = &target_;
}

gpu::Sampler create_clamped_sampler(const gpu::Device& device, std::string_view label, WGPUFilterMode filter) {
    WGPUSamplerDescriptor descriptor{};
    descriptor.label = gpu::string_view(label);
    descriptor.addressModeU = WGPUAddressMode_ClampToEdge;
    descriptor.addressModeV = WGPUAddressMode_ClampToEdge;
    descriptor.addressModeW = WGPUAddressMode_ClampToEdge;
    descriptor.magFilter = filter;
    descriptor.minFilter = filter;
    descriptor.mipmapFilter = WGPUMipmapFilterMode_Nearest;
    descriptor.lodMinClamp = 0.0f;
    // Nearest mip filtering uses the single closest level and never blends two, and a range from 0
    // to 32 leaves every level of a texture's mip chain reachable.
    descriptor.lodMaxClamp = 32.0f;
    descriptor.compare = WGPUCompareFunction_Undefined;
    descriptor.maxAnisotropy = 1;
    return gpu::Sampler::adopt(wgpuDeviceCreateSampler(device.get(), &descriptor));
}

}  // namespace vantorell::renderer
