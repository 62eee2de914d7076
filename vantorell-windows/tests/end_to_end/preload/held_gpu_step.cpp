// Preloaded into the program by end-to-end tests: holds the first GPU submission that a
// thread other than the main one makes (a worker inside a GPU step) until the X connection
// under the window's surface is closed, so that a run ended meanwhile always ends with a
// worker inside the device. Standard error gets one line when the worker is held and one
// when that connection is closed under it; the worker then goes on into the closed
// connection, as it would have on its own.

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <X11/Xlib.h>

#include "renderer/webgpu/webgpu.h"

namespace {

using namespace std::chrono_literals;

// Bounds that only keep a broken run from hanging its test.
constexpr auto kLongestHold = 20s;
constexpr auto kLongestWaitForTheWorker = 5s;

std::mutex mutex;
std::condition_variable changed;
void* surface_display = nullptr;  // the Xlib display the window's surface was made on
bool held_once = false;
bool holding = false;
bool display_closed = false;
bool worker_returned = false;

void say(const char* line) {
    const std::size_t length = std::strlen(line);
    (void)!::write(STDERR_FILENO, line, length);
}

bool on_main_thread() { return ::syscall(SYS_gettid) == ::getpid(); }

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

WGPUSurface wgpuInstanceCreateSurface(WGPUInstance instance,
                                      const WGPUSurfaceDescriptor* descriptor) {
    static const auto real =
        next<WGPUSurface (*)(WGPUInstance, const WGPUSurfaceDescriptor*)>(
            "wgpuInstanceCreateSurface");
    for (const WGPUChainedStruct* link = descriptor ? descriptor->nextInChain : nullptr;
         link != nullptr; link = link->next) {
        if (link->sType == WGPUSType_SurfaceSourceXlibWindow) {
            std::lock_guard lock(mutex);
            surface_display = reinterpret_cast<const WGPUSurfaceSourceXlibWindow*>(link)->display;
        }
    }
    return real(instance, descriptor);
}

void wgpuQueueSubmit(WGPUQueue queue, std::size_t count, const WGPUCommandBuffer* commands) {
    static const auto real =
        next<void (*)(WGPUQueue, std::size_t, const WGPUCommandBuffer*)>("wgpuQueueSubmit");
    std::unique_lock lock(mutex);
    if (held_once || on_main_thread()) {
        lock.unlock();
        real(queue, count, commands);
        return;
    }
    held_once = true;
    holding = true;
    say("held-gpu-step: a worker is held inside a GPU step\n");
    changed.wait_for(lock, kLongestHold, [] { return display_closed; });
    holding = false;
    lock.unlock();
    real(queue, count, commands);
    lock.lock();
    worker_returned = true;
    changed.notify_all();
}

int XCloseDisplay(Display* display) {
    static const auto real = next<int (*)(Display*)>("XCloseDisplay");
    std::unique_lock lock(mutex);
    if (display == nullptr || display != surface_display) {
        lock.unlock();
        return real(display);
    }
    const bool under_worker = holding;
    if (under_worker) {
        say("held-gpu-step: the X connection under the surface is closed while a worker is "
            "inside a GPU step\n");
    }
    lock.unlock();
    const int result = real(display);
    lock.lock();
    display_closed = true;
    changed.notify_all();
    // The worker's submission now runs into the closed connection: let it, before the
    // process goes on to its end.
    if (under_worker) {
        changed.wait_for(lock, kLongestWaitForTheWorker, [] { return worker_returned; });
    }
    return result;
}

}  // extern "C"
