/*
 * Finds a graphics adapter, describes it, and creates a device on it with logging callbacks and
 * one Dawn toggle. request_adapter wraps the adapter request and turns Dawn's Null back end into
 * an error. probe_adapter only checks that an adapter exists. create_device asks for implicit
 * device synchronisation and enables the upload toggle. create_headless_gpu chains instance,
 * adapter, device and queue for offscreen drawing, stops at the first failure and prefixes its
 * message.
 */
#include "renderer/gpu_device.h"

#include <array>

#include <fmt/format.h>

#include "log/log.h"
#include "renderer/webgpu/names.h"
#include "renderer/webgpu/requests.h"
#include "renderer/webgpu/strings.h"

namespace vantorell::renderer {

namespace {

constexpr std::string_view kTarget = "vantorell_core::renderer::gpu";

// Dawn's callbacks: no exception may go back through its frames.
void log_uncaptured_error(const WGPUDevice*, WGPUErrorType type, WGPUStringView message, void*,
                          void*) noexcept {
    // A failure while logging is reported as a lost record rather than thrown.
    try {
        log::error(kTarget, "GPU error ({}): {}", gpu::error_type_name(type),
                   gpu::to_string(message));
    } catch (...) {
        log::report_lost_record();
    }
}

void log_device_lost(const WGPUDevice*, WGPUDeviceLostReason reason, WGPUStringView message,
                     void*, void*) noexcept {
    try {
        // Releasing the device or the instance ends it this way too: not a failure.
        if (reason == WGPUDeviceLostReason_Destroyed ||
            reason == WGPUDeviceLostReason_CallbackCancelled) {
            log::debug(kTarget, "GPU device released: {}", gpu::to_string(message));
            return;
        }
        log::error(kTarget, "GPU device lost: {}", gpu::to_string(message));
    } catch (...) {
        log::report_lost_record();
    }
}

// Every texture upload goes through a staging buffer that Dawn creates mapped and then
// overwrites completely with the pixels; zero-filling it first only costs a pass over fresh
// memory (page faults included) on every upload. Buffers we map at creation ourselves are
// filled in full as well (create_buffer_with_contents), so nothing reads the skipped zeros.
constexpr std::array<const char*, 1> kUploadToggles = {
    "disable_lazy_clear_for_mapped_at_creation_buffer",
};

}  // namespace

AdapterSummary describe_adapter(const gpu::Adapter& adapter) {
    // Zero-initialised so its members are defined even when the query fails; they are freed in
    // either case below.
    WGPUAdapterInfo info{};
    AdapterSummary summary;
    if (wgpuAdapterGetInfo(adapter.get(), &info) == WGPUStatus_Success) {
        summary.name = gpu::to_string(info.device);
        // An empty device name falls back to the description. An adapter with neither gets an
        // empty name, and a failed query leaves the backend and type at their Undefined and
        // Unknown defaults.
        if (summary.name.empty()) summary.name = gpu::to_string(info.description);
        summary.backend = info.backendType;
        summary.type = info.adapterType;
    }
    wgpuAdapterInfoFreeMembers(info);
    return summary;
}

Result<gpu::Adapter> request_adapter(const gpu::Instance& instance, WGPUSurface compatible,
                                     WGPUBackendType backend) {
    WGPURequestAdapterOptions options{};
    // With an undefined preference and no forced fallback, the implementation picks the adapter.
    options.powerPreference = WGPUPowerPreference_Undefined;
    options.forceFallbackAdapter = 0;
    options.backendType = backend;
    options.compatibleSurface = compatible;
    auto adapter = gpu::request_adapter(instance, options);
    if (!adapter.ok()) return adapter;
    // The Null check runs only after a successful request, so an adapter was found but is still
    // refused, with this message instead of the request's.
    if (describe_adapter(*adapter).backend == WGPUBackendType_Null) {
        return make_error("no graphics driver could be used (only Dawn's Null back end, which draws nothing)");
    }
    return adapter;
}

Result<void> probe_adapter(const gpu::Instance& instance) {
    auto adapter = request_adapter(instance, nullptr);
    // The same prefix as the messages in create_headless_gpu and gpu_setup, so a missing adapter
    // reads the same from each caller.
    if (!adapter.ok()) return make_error(fmt::format("Failed to find adapter: {}", adapter.error()));
    return {};
}

Result<gpu::Device> create_device(const gpu::Instance& instance, const gpu::Adapter& adapter) {
    // A required feature: requesting the device fails if the adapter lacks it.
    static constexpr std::array features = {WGPUFeatureName_ImplicitDeviceSynchronization};
    WGPUDeviceDescriptor descriptor{};
    // The toggles are chained through nextInChain. request_device returns with the device, so
    // these locals only need to live until then.
    WGPUDawnTogglesDescriptor toggle_chain{};
    toggle_chain.enabledToggleCount = kUploadToggles.size();
    toggle_chain.enabledToggles = kUploadToggles.data();
    descriptor.nextInChain = &toggle_chain.chain;
    descriptor.requiredFeatureCount = features.size();
    descriptor.requiredFeatures = features.data();
    descriptor.requiredLimits = nullptr;
    // AllowSpontaneous lets the lost callback run on any thread at any moment, which is why both
    // handlers above are noexcept.
    descriptor.deviceLostCallbackInfo.mode = WGPUCallbackMode_AllowSpontaneous;
    descriptor.deviceLostCallbackInfo.callback = log_device_lost;
    descriptor.uncapturedErrorCallbackInfo.callback = log_uncaptured_error;
    return gpu::request_device(instance, adapter, descriptor);
}

Result<HeadlessGpu> create_headless_gpu() {
    auto instance = gpu::create_instance();
    // A failure to create the instance is also reported with the adapter prefix.
    if (!instance.ok()) return make_error(fmt::format("Failed to find adapter: {}", instance.error()));
    auto adapter = request_adapter(*instance, nullptr);
    if (!adapter.ok()) return make_error(fmt::format("Failed to find adapter: {}", adapter.error()));
    auto device = create_device(*instance, *adapter);
    if (!device.ok()) return make_error(fmt::format("Failed to create device: {}", device.error()));
    // The queue is fetched once here, so users of HeadlessGpu do not have to ask the device for
    // it.
    gpu::Queue queue = gpu::Queue::adopt(wgpuDeviceGetQueue(device->get()));
    return HeadlessGpu{std::move(*instance), std::move(*adapter), std::move(*device),
                       std::move(queue)};
}

}  // namespace vantorell::renderer
