/*
 * Wraps the raw encoder and pass calls so that each descriptor carries a label. The usual order is
 * create_command_encoder, then begin_render_pass, then end_render_pass, then submit on the same
 * encoder. Each create or begin result is adopted, so the returned handle owns the reference.
 */
#include "renderer/webgpu/labelled_pass.h"

#include "renderer/webgpu/strings.h"

namespace vantorell::gpu {

CommandEncoder create_command_encoder(const Device& device, std::string_view label) {
    WGPUCommandEncoderDescriptor descriptor{};
    descriptor.label = string_view(label);
    return CommandEncoder::adopt(wgpuDeviceCreateCommandEncoder(device.get(), &descriptor));
}

RenderPassEncoder begin_render_pass(const CommandEncoder& encoder, std::string_view label,
                                    WGPUTextureView target, std::optional<WGPUColor> clear) {
    WGPURenderPassColorAttachment attachment{};
    attachment.view = target;
    // An empty optional loads the target's existing contents instead of clearing them, and the
    // clear value is only set and read under Clear.
    attachment.loadOp = clear ? WGPULoadOp_Clear : WGPULoadOp_Load;
    attachment.storeOp = WGPUStoreOp_Store;
    if (clear) attachment.clearValue = *clear;
    WGPURenderPassDescriptor descriptor{};
    descriptor.label = string_view(label);
    descriptor.colorAttachmentCount = 1;
    descriptor.colorAttachments = &attachment;
    return RenderPassEncoder::adopt(wgpuCommandEncoderBeginRenderPass(encoder.get(), &descriptor));
}

void end_render_pass(const RenderPassEncoder& pass) {
    wgpuRenderPassEncoderEnd(pass.get());
}

void submit(const Queue& queue, const CommandEncoder& encoder) {
    WGPUCommandBufferDescriptor descriptor{};
    // The command buffer handle gives back its reference when submit returns, after
    // wgpuQueueSubmit has been called.
    const CommandBuffer commands =
        CommandBuffer::adopt(wgpuCommandEncoderFinish(encoder.get(), &descriptor));
    const WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(queue.get(), 1, &raw);
}

}  // namespace vantorell::gpu
