/*
 * Turns the API's callback-based requests into blocking calls. Each request puts a shared answer
 * object on the heap and passes one extra owning reference to the callback as userdata. It then
 * waits on the returned future with wgpuInstanceWaitAny and reads the answer. The callback fills
 * the answer and drops its reference, so the answer outlives whichever side finishes last. Timed
 * waits need the instance from create_instance, which enables them.
 */
#include "renderer/webgpu/requests.h"

#include <chrono>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "renderer/webgpu/strings.h"

#if defined(__SANITIZE_THREAD__)
// The thread sanitizer's runtime has them; GCC's header does not declare them.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace vantorell::gpu {

// Between begin and end the sanitizer ignores this thread's accesses; built without the sanitizer,
// both are empty.
UncheckedDriverMemory::UncheckedDriverMemory() {
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_begin();
#endif
}

UncheckedDriverMemory::~UncheckedDriverMemory() {
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_end();
#endif
}

namespace {

// One second in nanoseconds, the timeout of each wait call.
constexpr std::uint64_t kWaitSliceNs = std::chrono::nanoseconds(std::chrono::seconds(1)).count();

// Blocks until the future's callback has run. Waits in slices so that a timed wait
// never asks for more than the instance allows.
Result<void> wait_for(const Instance& instance, WGPUFuture future) {
    // The second field, completed, starts at 0 and is set by the wait once the future's callback
    // has run.
    WGPUFutureWaitInfo info{future, 0};
    for (;;) {
        const WGPUWaitStatus status = wgpuInstanceWaitAny(instance.get(), 1, &info, kWaitSliceNs);
        // TimedOut falls through and waits another slice, so the loop has no overall limit. Only a
        // status other than Success or TimedOut ends it with an error.
        if (status == WGPUWaitStatus_Success && info.completed != 0) return {};
        if (status != WGPUWaitStatus_TimedOut && status != WGPUWaitStatus_Success) {
            return make_error(fmt::format("waiting for the graphics interface failed (status {})",
                                          static_cast<unsigned>(status)));
        }
    }
}

// Callback state lives on the heap, owned jointly by the caller and the callback: the
// interface calls every callback exactly once, possibly only when the instance goes
// (as "cancelled"), after a failed wait has already returned.
template <class State>
void* share_with_callback(const std::shared_ptr<State>& state) {
    // This new shared_ptr copy is the callback's reference; take_from_callback deletes it.
    return new std::shared_ptr<State>(state);
}
template <class State>
std::shared_ptr<State> take_from_callback(void* userdata) {
    auto* holder = static_cast<std::shared_ptr<State>*>(userdata);
    // Moving out before deleting the holder keeps the state alive in the returned pointer.
    std::shared_ptr<State> state = std::move(*holder);
    delete holder;
    return state;
}

// Callbacks run inside Dawn, which no exception may cross: a message that cannot be copied
// is left out.
void keep_message(std::string& into, WGPUStringView message) noexcept {
    try {
        into = to_string(message);
    } catch (...) {
        into.clear();
    }
}

// done tells whether the callback ran at all; the other fields only mean something once it is
// true.
struct AdapterAnswer {
    bool done = false;
    WGPURequestAdapterStatus status{};
    Adapter adapter;
    std::string message;
};

struct DeviceAnswer {
    bool done = false;
    WGPURequestDeviceStatus status{};
    Device device;
    std::string message;
};

struct StatusAnswer {
    bool done = false;
    // Holds either a queue work-done status or a map-async status, stored as its integer value.
    std::uint32_t status = 0;
    std::string message;
};

}  // namespace

Result<Instance> create_instance() {
    WGPUInstanceDescriptor descriptor{};
    // wait_for passes a non-zero timeout, so it needs this flag.
    descriptor.capabilities.timedWaitAnyEnable = 1;
    Instance instance = Instance::adopt(wgpuCreateInstance(&descriptor));
    if (!instance) return make_error("the graphics interface could not create an instance");
    return instance;
}

Result<Adapter> request_adapter(const Instance& instance, const WGPURequestAdapterOptions& options) {
    auto answer = std::make_shared<AdapterAnswer>();
    WGPURequestAdapterCallbackInfo callback{};
    // In WaitAnyOnly mode the callback runs only from inside wgpuInstanceWaitAny, or when the
    // instance goes away, so normally on this thread during wait_for.
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = [](WGPURequestAdapterStatus status, WGPUAdapter adapter, WGPUStringView message,
                           void* userdata, void*) {
        auto state = take_from_callback<AdapterAnswer>(userdata);
        state->done = true;
        state->status = status;
        // Adopting takes over the reference the interface handed to the callback; a null adapter
        // leaves the handle empty.
        state->adapter = Adapter::adopt(adapter);
        keep_message(state->message, message);
    };
    callback.userdata1 = share_with_callback(answer);
    const WGPUFuture future = wgpuInstanceRequestAdapter(instance.get(), &options, callback);
    // A failed wait returns here, and the callback may still run later; it writes only into the
    // shared answer.
    if (auto waited = wait_for(instance, future); !waited.ok()) return std::move(waited).take_error();
    if (!answer->done) return make_error("the graphics interface did not answer the adapter request");
    // Success alone is not enough: a Success status with a null adapter still falls through to the
    // error paths.
    if (answer->status == WGPURequestAdapterStatus_Success && answer->adapter) return std::move(answer->adapter);
    if (!answer->message.empty()) return make_error(answer->message);
    return make_error(fmt::format("no adapter (status {})", static_cast<unsigned>(answer->status)));
}

Result<Device> request_device(const Instance& instance, const Adapter& adapter,
                              const WGPUDeviceDescriptor& descriptor) {
    auto answer = std::make_shared<DeviceAnswer>();
    WGPURequestDeviceCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = [](WGPURequestDeviceStatus status, WGPUDevice device, WGPUStringView message,
                           void* userdata, void*) {
        auto state = take_from_callback<DeviceAnswer>(userdata);
        state->done = true;
        state->status = status;
        state->device = Device::adopt(device);
        keep_message(state->message, message);
    };
    callback.userdata1 = share_with_callback(answer);
    const WGPUFuture future = wgpuAdapterRequestDevice(adapter.get(), &descriptor, callback);
    if (auto waited = wait_for(instance, future); !waited.ok()) return std::move(waited).take_error();
    if (!answer->done) return make_error("the graphics interface did not answer the device request");
    if (answer->status == WGPURequestDeviceStatus_Success && answer->device) return std::move(answer->device);
    if (!answer->message.empty()) return make_error(answer->message);
    return make_error(fmt::format("no device (status {})", static_cast<unsigned>(answer->status)));
}

Result<void> wait_for_queue(const Instance& instance, const Queue& queue) {
    auto answer = std::make_shared<StatusAnswer>();
    WGPUQueueWorkDoneCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = [](WGPUQueueWorkDoneStatus status, WGPUStringView message, void* userdata, void*) {
        auto state = take_from_callback<StatusAnswer>(userdata);
        state->done = true;
        state->status = status;
        keep_message(state->message, message);
    };
    callback.userdata1 = share_with_callback(answer);
    const WGPUFuture future = wgpuQueueOnSubmittedWorkDone(queue.get(), callback);
    // The wait's error is returned as it is, since its type is already Result<void>.
    if (auto waited = wait_for(instance, future); !waited.ok()) return waited;
    if (answer->done && answer->status == WGPUQueueWorkDoneStatus_Success) return {};
    // An empty message leaves this text ending in a colon and a space.
    return make_error(fmt::format("the queue did not finish its work: {}", answer->message));
}

Result<const void*> map_for_reading(const Instance& instance, const Buffer& buffer, std::size_t size) {
    auto answer = std::make_shared<StatusAnswer>();
    WGPUBufferMapCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = [](WGPUMapAsyncStatus status, WGPUStringView message, void* userdata, void*) {
        auto state = take_from_callback<StatusAnswer>(userdata);
        state->done = true;
        state->status = status;
        keep_message(state->message, message);
    };
    callback.userdata1 = share_with_callback(answer);
    // Maps from offset 0 for size bytes. The buffer needs MapRead usage and must not already be
    // mapped.
    const WGPUFuture future = wgpuBufferMapAsync(buffer.get(), WGPUMapMode_Read, 0, size, callback);
    if (auto waited = wait_for(instance, future); !waited.ok()) return std::move(waited).take_error();
    if (!answer->done || answer->status != WGPUMapAsyncStatus_Success) {
        return make_error(fmt::format("the buffer could not be mapped: {}", answer->message));
    }
    // Asks for the same range that was mapped, offset 0 and size bytes.
    const void* data = wgpuBufferGetConstMappedRange(buffer.get(), 0, size);
    if (data == nullptr) return make_error("the mapped buffer has no readable range");
    return data;
}

}  // namespace vantorell::gpu
