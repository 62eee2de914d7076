// What any WebGPU program pays on this machine before it can draw: a full-screen SDL window,
// the Dawn instance, an adapter, a device and a configured surface, and one cleared frame
// presented. scripts/bench-program runs it beside the program, so that its start-up time and
// resident memory can be read against these.
//
// Prints "presented {unix time in seconds}" once the frame is presented (the set-up's own
// duration goes to standard error), then waits for SIGTERM or SIGINT. With --tick it presents
// another cleared frame every second meanwhile: the floor of an idle clock's wake-ups.

#include <SDL.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

#include "renderer/gpu_device.h"
#include "renderer/webgpu/labelled_pass.h"
#include "renderer/webgpu/requests.h"
#include "renderer/window_surface.h"
#include "sdl_clock_window.h"

namespace {

using namespace vantorell;

int fail(const char* what, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", what, why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tick = argc > 1 && std::string_view(argv[1]) == "--tick";
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // taken by sigwait below, in every thread

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL", SDL_GetError());
    SDL_Rect bounds{0, 0, 1280, 800};
    SDL_GetDisplayBounds(0, &bounds);
    SDL_Window* sdl = SDL_CreateWindow("floor", bounds.x, bounds.y, bounds.w, bounds.h,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                           SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (sdl == nullptr) return fail("window", SDL_GetError());
    auto window = std::make_shared<SdlClockWindow>(sdl);

    const auto gpu_start = std::chrono::steady_clock::now();
    auto instance = gpu::create_instance();
    if (!instance.ok()) return fail("instance", instance.error());
    auto surface = renderer::WindowSurface::create(*instance, window);
    if (!surface.ok()) return fail("surface", surface.error());
    auto adapter = renderer::request_adapter(*instance, (*surface)->get());
    if (!adapter.ok()) return fail("adapter", adapter.error());
    auto device = renderer::create_device(*instance, *adapter);
    if (!device.ok()) return fail("device", device.error());
    const gpu::Queue queue = gpu::Queue::adopt(wgpuDeviceGetQueue(device->get()));
    auto choice = (*surface)->choose(*adapter);
    if (!choice.ok()) return fail("surface", choice.error());
    renderer::SurfaceConfig config;
    config.format = choice->format;
    config.width = window->inner_size().width;
    config.height = window->inner_size().height;
    config.present_mode = choice->present_mode;
    config.alpha_mode = choice->alpha_mode;
    (*surface)->configure(*device, config);
    const auto gpu_end = std::chrono::steady_clock::now();

    const auto present_cleared_frame = [&]() -> bool {
        renderer::SurfaceTexture frame = (*surface)->current_texture();
        if (!frame.acquired()) return false;
        const gpu::TextureView view =
            gpu::TextureView::adopt(wgpuTextureCreateView(frame.texture.get(), nullptr));
        const gpu::CommandEncoder encoder = gpu::create_command_encoder(*device, "Floor");
        {
            const gpu::RenderPassEncoder pass = gpu::begin_render_pass(
                encoder, "Floor", view.get(), WGPUColor{0.0, 0.0, 0.0, 1.0});
            gpu::end_render_pass(pass);
        }
        gpu::submit(queue, encoder);
        (*surface)->present();
        return true;
    };
    if (!present_cleared_frame()) return fail("frame", "no surface texture");
    window->show();
    const double now = std::chrono::duration<double>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::printf("presented %.6f\n", now);
    std::fflush(stdout);
    std::fprintf(stderr, "GPU set-up %.3f s\n",
                 std::chrono::duration<double>(gpu_end - gpu_start).count());

    if (tick) {
        const timespec second{1, 0};
        while (sigtimedwait(&stop, nullptr, &second) < 0) present_cleared_frame();
        return 0;
    }
    int signal_number = 0;
    sigwait(&stop, &signal_number);
    return 0;
}
