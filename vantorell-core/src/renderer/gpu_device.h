#pragma once

// Adapter and device: what the clock asks of the graphics interface, with or without a
// window (tests and benchmarks draw offscreen on the same device set-up).

#include <string>

#include "renderer/webgpu/handle.h"
#include "result.h"

namespace vantorell::renderer {

struct AdapterSummary {
    std::string name;
    WGPUBackendType backend = WGPUBackendType_Undefined;
    WGPUAdapterType type = WGPUAdapterType_Unknown;
};

AdapterSummary describe_adapter(const gpu::Adapter& adapter);

// No power preference, no forced fallback; `compatible` may be null. Dawn's Null back end
// (what it offers when no driver works) draws nothing, so it counts as no adapter.
// `backend` forces a back end; only tests use it.
Result<gpu::Adapter> request_adapter(const gpu::Instance& instance, WGPUSurface compatible,
                                     WGPUBackendType backend = WGPUBackendType_Undefined);

// Whether any adapter exists: nothing, or "Failed to find adapter: {}". The adapter found
// is released at once.
Result<void> probe_adapter(const gpu::Instance& instance);

// No label, the full default limits, and Dawn's implicit device synchronisation (workers
// create and upload while the main thread submits). Uncaptured errors and a lost device
// are logged.
Result<gpu::Device> create_device(const gpu::Instance& instance, const gpu::Adapter& adapter);

// A device without a window, as tests and benchmarks draw offscreen: on whatever adapter the
// set-up finds, with the queue. Errors: "Failed to find adapter: {}" or
// "Failed to create device: {}".
struct HeadlessGpu {
    gpu::Instance instance;
    gpu::Adapter adapter;
    gpu::Device device;
    gpu::Queue queue;
};
Result<HeadlessGpu> create_headless_gpu();

}  // namespace vantorell::renderer
