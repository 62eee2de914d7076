#pragma once

// Owning handles of WebGPU objects. Each holds one reference: a copy adds one (AddRef),
// destruction or reassignment gives it back (Release), a move hands it over. So a GPU
// object can neither leak nor be released twice, and sharing one between owners (the
// device, the queue, the pipelines) is just a copy.

#include <utility>

#include "renderer/webgpu/webgpu.h"

namespace vantorell::gpu {

template <class Raw, void (*AddRef)(Raw), void (*Release)(Raw)>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}

    // Takes over the reference that a create or get call returned.
    static Handle adopt(Raw raw) {
        Handle handle;
        handle.raw_ = raw;
        return handle;
    }

    Handle(const Handle& other) : raw_(other.raw_) {
        if (raw_ != nullptr) AddRef(raw_);
    }
    Handle(Handle&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    Handle& operator=(Handle other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~Handle() {
        if (raw_ != nullptr) Release(raw_);
    }

    Raw get() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.raw_ == b.raw_; }

private:
    Raw raw_ = nullptr;
};

using Instance = Handle<WGPUInstance, wgpuInstanceAddRef, wgpuInstanceRelease>;
using Adapter = Handle<WGPUAdapter, wgpuAdapterAddRef, wgpuAdapterRelease>;
using Device = Handle<WGPUDevice, wgpuDeviceAddRef, wgpuDeviceRelease>;
using Queue = Handle<WGPUQueue, wgpuQueueAddRef, wgpuQueueRelease>;
using Surface = Handle<WGPUSurface, wgpuSurfaceAddRef, wgpuSurfaceRelease>;
using Buffer = Handle<WGPUBuffer, wgpuBufferAddRef, wgpuBufferRelease>;
using Texture = Handle<WGPUTexture, wgpuTextureAddRef, wgpuTextureRelease>;
using TextureView = Handle<WGPUTextureView, wgpuTextureViewAddRef, wgpuTextureViewRelease>;
using Sampler = Handle<WGPUSampler, wgpuSamplerAddRef, wgpuSamplerRelease>;
using ShaderModule = Handle<WGPUShaderModule, wgpuShaderModuleAddRef, wgpuShaderModuleRelease>;
using BindGroupLayout = Handle<WGPUBindGroupLayout, wgpuBindGroupLayoutAddRef, wgpuBindGroupLayoutRelease>;
using BindGroup = Handle<WGPUBindGroup, wgpuBindGroupAddRef, wgpuBindGroupRelease>;
using PipelineLayout = Handle<WGPUPipelineLayout, wgpuPipelineLayoutAddRef, wgpuPipelineLayoutRelease>;
using RenderPipeline = Handle<WGPURenderPipeline, wgpuRenderPipelineAddRef, wgpuRenderPipelineRelease>;
using CommandEncoder = Handle<WGPUCommandEncoder, wgpuCommandEncoderAddRef, wgpuCommandEncoderRelease>;
using CommandBuffer = Handle<WGPUCommandBuffer, wgpuCommandBufferAddRef, wgpuCommandBufferRelease>;
using RenderPassEncoder =
    Handle<WGPURenderPassEncoder, wgpuRenderPassEncoderAddRef, wgpuRenderPassEncoderRelease>;

}  // namespace vantorell::gpu
