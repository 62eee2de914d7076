// The SVG clock's frame on an offscreen 1920 x 1080 surface of whatever adapter the set-up
// finds (the software Vulkan driver in CI: set VK_ICD_FILENAMES), against its floor: one
// window-sized textured quad drawn and presented the same way on the same device.
//
// "Time" of the frame and the floor is the process's CPU time per frame up to the GPU
// finishing (every thread: with a software driver it includes the rasterisation);
// thread_ms is the calling (main) thread alone. The restyle runs from the frame that finds
// the changed value to the first frame of the new look, its worker run inline; the resize is
// the synchronous part of a resize. Those two report wall time.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/brimcove_svg.h"
#include "renderer/gpu_device.h"
#include "renderer/offscreen_surface.h"
#include "renderer/svg/pending_svg_renderer.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/quad.h"
#include "renderer/svg/setup_svg_renderer.h"
#include "renderer/svg/svg_clock_renderer.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/webgpu/buffers.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/webgpu/labelled_pass.h"
#include "renderer/webgpu/requests.h"
#include "svg/pixmap.h"

namespace {

using namespace vantorell;
using namespace vantorell::renderer;

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_BGRA8Unorm;

double cpu_seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs every job at once on the calling thread, so that a benchmark sees all its work.
class InlineSpawner final : public WorkerSpawner {
public:
    void spawn(std::string_view name, WorkerJob job) override { run_worker(name, std::move(job)); }
};

struct Device {
    gpu::Instance instance;
    gpu::Device device;
    gpu::Queue queue;
    std::shared_ptr<OffscreenSurface> surface;
};

std::optional<Device> make_device(std::string& failure) {
    auto made = create_headless_gpu();
    if (!made.ok()) return failure = made.error(), std::nullopt;
    return Device{std::move(made->instance), std::move(made->device), std::move(made->queue),
                  std::make_shared<OffscreenSurface>()};
}

SurfaceConfig config_of(std::uint32_t width, std::uint32_t height) {
    SurfaceConfig config;
    config.format = kFormat;
    config.width = width;
    config.height = height;
    return config;
}

std::string builtin_face() {
    return {reinterpret_cast<const char*>(assets::brimcove_svg.data()),
            assets::brimcove_svg.size()};
}

// The built-in face whose ring colour changes at the half minute.
std::string restyling_face() {
    std::string face = builtin_face();
    const std::string from = "ring_light\" value=\"$color1\"";
    const auto at = face.find(from);
    if (at != std::string::npos) {
        face.replace(at, from.size(), "ring_light\" value=\"if($second lt 30, $color1, #20c040)\"");
    }
    return face;
}

// The running renderer of `face`, its full-size background taken in and a few frames drawn.
std::unique_ptr<SvgClockRenderer> make_clock(Device& gpu, const std::string& face,
                                             std::string& failure) {
    const ClockTime start{10, 8, 10, 0};
    auto look = first_look(face, SettingsMap{}, start);
    if (!look.ok()) return failure = look.error().text(), nullptr;
    const SurfaceConfig config = config_of(kWidth, kHeight);
    gpu.surface->configure(gpu.device, config);
    GpuObjects objects{
        gpu.instance,
        gpu.device,
        gpu.queue,
        gpu.surface,
        config,
        std::make_shared<const ClockPipelines>(create_pipelines(gpu.device, kFormat))};
    PendingSvgRenderer pending = start_pending_renderer(
        std::move(*look), std::move(objects),
        RendererServices{std::make_shared<InlineSpawner>(), make_steady_clock()});
    PollResult result = pending.poll();
    if (result.kind != PollResult::Kind::Ready)
        return failure = "not ready: " + result.error, nullptr;
    for (int i = 0; i < 4; ++i) result.renderer->render(start);
    (void)gpu::wait_for_queue(gpu.instance, gpu.queue);
    return std::move(result.renderer);
}

struct Medians {
    double frame_ms = 0;
    double floor_ms = 0;
    double frame_thread_ms = 0;
};
Medians& medians() {
    static Medians m;
    return m;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times `draw` (which must submit its work) up to the GPU finishing.
template <class Draw>
void time_frames(benchmark::State& state, Device& gpu, Draw draw, double* process_median,
                 double* thread_median) {
    std::vector<double> process, thread;
    int frame = 0;
    for (auto _ : state) {
        const double process_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double thread_start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        draw(frame++);
        if (auto done = gpu::wait_for_queue(gpu.instance, gpu.queue); !done.ok()) {
            state.SkipWithError(done.error().c_str());
            return;
        }
        const double thread_end = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        const double elapsed = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_start;
        state.SetIterationTime(elapsed);
        process.push_back(elapsed * 1e3);
        thread.push_back((thread_end - thread_start) * 1e3);
    }
    state.counters["thread_ms"] = median(thread);
    state.counters["process_ms"] = median(process);
    if (process_median) *process_median = median(process);
    if (thread_median) *thread_median = median(thread);
}

void BM_Floor(benchmark::State& state) {
    std::string failure;
    auto gpu = make_device(failure);
    if (!gpu) return state.SkipWithError(("no GPU: " + failure).c_str());
    gpu->surface->configure(gpu->device, config_of(kWidth, kHeight));
    const ClockPipelines pipelines = create_pipelines(gpu->device, kFormat);
    Pixmap pixmap = *Pixmap::create(kWidth, kHeight);
    for (std::size_t i = 0; i < pixmap.data().size(); ++i)
        pixmap.data()[i] = static_cast<std::uint8_t>(i * 7);
    const TextureBinding texture =
        create_texture_bind_group(gpu->device, gpu->queue, pixmap, "Background");
    gpu::write_buffer(gpu->queue, pipelines.vertex_buffer, 0,
                      gpu::bytes_of(quad_vertices(kWidth, kHeight, kWidth, kHeight)));
    const auto draw = [&](int) {
        SurfaceTexture frame = gpu->surface->current_texture();
        const gpu::TextureView view =
            gpu::TextureView::adopt(wgpuTextureCreateView(frame.texture.get(), nullptr));
        const gpu::CommandEncoder encoder =
            gpu::create_command_encoder(gpu->device, "Floor Encoder");
        const gpu::RenderPassEncoder pass =
            gpu::begin_render_pass(encoder, "Floor Pass", view.get(), WGPUColor{0, 0, 0, 1});
        wgpuRenderPassEncoderSetVertexBuffer(pass.get(), 0, pipelines.vertex_buffer.get(), 0,
                                             WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetIndexBuffer(pass.get(), pipelines.index_buffer.get(),
                                            WGPUIndexFormat_Uint16, 0, WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetPipeline(pass.get(),
                                         pipelines.pipeline(PipelineKind::Static).get());
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, texture.bind_group.get(), 0, nullptr);
        wgpuRenderPassEncoderDrawIndexed(pass.get(), 6, 1, 0, 0, 0);
        gpu::end_render_pass(pass);
        gpu::submit(gpu->queue, encoder);
        gpu->surface->present();
    };
    for (int i = 0; i < 4; ++i) draw(i);
    (void)gpu::wait_for_queue(gpu->instance, gpu->queue);
    time_frames(state, *gpu, draw, &medians().floor_ms, nullptr);
}
BENCHMARK(BM_Floor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The device and the running clock of `face`; none (the benchmark skipped) without a GPU.
struct ClockRig {
    Device gpu;
    std::unique_ptr<SvgClockRenderer> clock;
};

std::optional<ClockRig> make_rig(benchmark::State& state, const std::string& face) {
    std::string failure;
    auto gpu = make_device(failure);
    if (!gpu) return state.SkipWithError(("no GPU: " + failure).c_str()), std::nullopt;
    auto clock = make_clock(*gpu, face, failure);
    if (!clock) return state.SkipWithError(failure.c_str()), std::nullopt;
    return ClockRig{std::move(*gpu), std::move(clock)};
}

// Wall time of `step` (iteration number in) up to the GPU finishing.
template <class Step>
void time_wall(benchmark::State& state, ClockRig& rig, Step step) {
    int iteration = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step(iteration++);
        (void)gpu::wait_for_queue(rig.gpu.instance, rig.gpu.queue);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_SteadyFrame(benchmark::State& state) {
    auto rig = make_rig(state, builtin_face());
    if (!rig) return;
    const auto draw = [&](int frame) {
        rig->clock->render(ClockTime{10, 8, static_cast<std::uint32_t>(frame % 60), 0});
    };
    time_frames(state, rig->gpu, draw, &medians().frame_ms, &medians().frame_thread_ms);
}
BENCHMARK(BM_SteadyFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Restyle(benchmark::State& state) {
    auto rig = make_rig(state, restyling_face());
    if (!rig) return;
    time_wall(state, *rig, [&](int iteration) {
        const ClockTime time{10, 8, iteration % 2 == 0 ? 40u : 10u, 0};
        rig->clock->render(time);  // finds the change, runs the worker
        rig->clock->render(time);  // takes the new look in and draws it
    });
}
BENCHMARK(BM_Restyle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Resize(benchmark::State& state) {
    auto rig = make_rig(state, builtin_face());
    if (!rig) return;
    time_wall(state, *rig, [&](int iteration) {
        const bool small = iteration % 2 == 0;
        rig->clock->resize(small ? 1600 : kWidth, small ? 900 : kHeight);
    });
}
BENCHMARK(BM_Resize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Medians& m = medians();
    if (m.floor_ms > 0 && m.frame_ms > 0) {
        std::printf(
            "Steady frame %.3f ms, floor %.3f ms (process CPU, medians): %.2f x the floor (target "
            "2.5)\n",
            m.frame_ms, m.floor_ms, m.frame_ms / m.floor_ms);
        std::printf("Steady frame on the main thread: %.3f ms (target 1)\n", m.frame_thread_ms);
    }
    return 0;
}
