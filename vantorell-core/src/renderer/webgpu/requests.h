#pragma once

// The API's asynchronous requests, run to completion on the calling thread: each call
// blocks until the graphics interface has answered.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "renderer/webgpu/handle.h"
#include "result.h"

namespace vantorell::gpu {

// An instance whose waits may have a timeout (Dawn refuses timed waits otherwise).
Result<Instance> create_instance();

// The adapter for these options; any failure gives the interface's message.
Result<Adapter> request_adapter(const Instance& instance, const WGPURequestAdapterOptions& options);

Result<Device> request_device(const Instance& instance, const Adapter& adapter,
                              const WGPUDeviceDescriptor& descriptor);

// Until the queue has finished everything submitted to it so far.
Result<void> wait_for_queue(const Instance& instance, const Queue& queue);

// Maps the first `size` bytes of a buffer made with MapRead; the caller unmaps it.
Result<const void*> map_for_reading(const Instance& instance, const Buffer& buffer,
                                    std::size_t size);

// While it lives, the thread sanitizer does not check this thread's reads and writes. What the
// driver wrote into a mapped buffer was handed over by the wait for the mapping, which the
// sanitizer cannot see (the driver is not instrumented): every read of it would be a report
// to suppress, and suppressing a whole frame's worth takes the sanitizer minutes.
class UncheckedDriverMemory {
public:
    UncheckedDriverMemory();
    ~UncheckedDriverMemory();
    UncheckedDriverMemory(const UncheckedDriverMemory&) = delete;
    UncheckedDriverMemory& operator=(const UncheckedDriverMemory&) = delete;
};

// Maps a buffer for reading, calls `read` with its bytes, unmaps it.
template <class Read>
Result<void> read_mapped(const Instance& instance, const Buffer& buffer, std::size_t size,
                         Read&& read) {
    auto mapped = map_for_reading(instance, buffer, size);
    if (!mapped.ok()) return std::move(mapped).take_error();
    {
        const UncheckedDriverMemory unchecked;
        read(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(*mapped), size));
    }
    wgpuBufferUnmap(buffer.get());
    return {};
}

}  // namespace vantorell::gpu
