// What preparing a look costs for the built-in face in a 1920 x 1080 window: the start-up
// worker from its start to its message, one restyle (a colour change) from the style
// evaluation to the new look being sent, and one loading-indicator frame. Wall time on the
// calling thread, which runs each worker inline; the queue is drained between iterations,
// outside the measurement. Run with --benchmark_repetitions for medians. On the software
// driver most of a preparation is texture uploads: the last benchmark gives one of them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "assets/brimcove_svg.h"
#include "metadata/metadata_parser.h"
#include "monotonic_clock.h"
#include "renderer/gpu_device.h"
#include "renderer/offscreen_surface.h"
#include "renderer/svg/loading_indicator.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/restyle.h"
#include "renderer/svg/startup_preparation.h"
#include "renderer/svg/style_state.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/webgpu/requests.h"

namespace {

using namespace vantorell;
using namespace vantorell::renderer;

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;

std::string_view face() {
    return {reinterpret_cast<const char*>(assets::brimcove_svg.data()),
            assets::brimcove_svg.size()};
}

struct Gpu {
    gpu::Instance instance;
    gpu::Device device;
    gpu::Queue queue;
    std::shared_ptr<const ClockPipelines> pipelines;
};

// One device for the whole run, on whatever adapter the set-up finds.
const Gpu* shared_gpu(std::string& failure) {
    static std::optional<Gpu> gpu;
    static std::string reason;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto made = create_headless_gpu();
        if (!made.ok()) return reason = made.error(), failure = reason, nullptr;
        auto pipelines = std::make_shared<const ClockPipelines>(
            create_pipelines(made->device, WGPUTextureFormat_BGRA8Unorm));
        gpu.emplace(Gpu{std::move(made->instance), std::move(made->device),
                        std::move(made->queue), std::move(pipelines)});
    }
    failure = reason;
    return gpu ? &*gpu : nullptr;
}

// The style state of the built-in face with colour 1 set, after nothing was evaluated.
std::optional<StyleState> style_state(Rgb color1, std::string& failure) {
    SettingsMap settings;
    settings.insert("color1", SettingValue::color(color1));
    auto metadata = parse_metadata(face(), settings);
    if (!metadata.ok()) return failure = metadata.error(), std::nullopt;
    return StyleState(std::string(face()), std::move(*metadata));
}

template <class Receiver>
bool received_message(Receiver& receiver, benchmark::State& state) {
    auto received = receiver.try_receive();
    if (!received.has_message()) {
        state.SkipWithError("the worker sent nothing");
        return false;
    }
    return true;
}

void BM_StartupPreparation(benchmark::State& state) {
    std::string failure;
    const Gpu* gpu = shared_gpu(failure);
    auto style = style_state(Rgb{255, 0, 0}, failure);
    if (gpu == nullptr || !style) return state.SkipWithError(failure.c_str());
    auto first = style->evaluate(ClockTime{10, 8, 36, 0});
    if (!first.ok() || !first.value()) return state.SkipWithError("no first look");
    const StyledClock& look = *first.value();

    for (auto _ : state) {
        state.PauseTiming();
        StartupPreparation job{look.background_svg,
                               look.svg,
                               clone_clock_elements(look.elements),
                               look.hidden_ids,
                               gpu->device,
                               gpu->queue,
                               gpu->pipelines,
                               kWidth,
                               kHeight,
                               look.size};
        auto [sender, receiver] = make_one_shot<PreparationMessage>();
        state.ResumeTiming();

        run_startup_preparation(std::move(sender), std::move(job));

        state.PauseTiming();
        if (!received_message(receiver, state)) return;
        (void)gpu::wait_for_queue(gpu->instance, gpu->queue);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupPreparation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestyleColourChange(benchmark::State& state) {
    std::string failure;
    const Gpu* gpu = shared_gpu(failure);
    auto red = style_state(Rgb{255, 0, 0}, failure);
    auto blue = style_state(Rgb{0, 96, 255}, failure);
    if (gpu == nullptr || !red || !blue) return state.SkipWithError(failure.c_str());
    const ClockTime time{10, 8, 36, 0};
    bool use_red = false;

    for (auto _ : state) {
        state.PauseTiming();
        StyleState& style = use_red ? *red : *blue;
        use_red = !use_red;
        style.clear_last_values();  // so that the evaluation gives a new look
        auto [sender, receiver] = make_one_shot<RestyleResult>();
        state.ResumeTiming();

        auto evaluated = style.evaluate(time);
        if (!evaluated.ok() || !evaluated.value()) return state.SkipWithError("no new look");
        run_restyle(std::move(*evaluated.value()), gpu->device, gpu->queue, gpu->pipelines, kWidth,
                    kHeight, std::move(sender));

        state.PauseTiming();
        if (!received_message(receiver, state)) return;
        (void)gpu::wait_for_queue(gpu->instance, gpu->queue);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestyleColourChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// `arg` 0: the frame as the main thread spends it; 1: until the GPU has drawn it too.
void BM_LoadingFrame(benchmark::State& state) {
    std::string failure;
    const Gpu* gpu = shared_gpu(failure);
    if (gpu == nullptr) return state.SkipWithError(failure.c_str());
    const bool to_gpu_done = state.range(0) == 1;
    auto surface = std::make_shared<OffscreenSurface>();
    SurfaceConfig config;
    config.format = WGPUTextureFormat_BGRA8Unorm;
    config.width = kWidth;
    config.height = kHeight;
    surface->configure(gpu->device, config);
    auto clock = std::make_shared<TestClock>();
    LoadingIndicator indicator(kWidth, kHeight, gpu->device, gpu->queue, surface, gpu->pipelines,
                               clock);
    indicator.draw_frame();  // the first frame builds the driver's pipeline state
    (void)gpu::wait_for_queue(gpu->instance, gpu->queue);

    for (auto _ : state) {
        clock->advance(FRAME_INTERVAL);
        indicator.draw_frame();
        if (to_gpu_done) (void)gpu::wait_for_queue(gpu->instance, gpu->queue);
        if (!to_gpu_done) {
            state.PauseTiming();
            (void)gpu::wait_for_queue(gpu->instance, gpu->queue);
            state.ResumeTiming();
        }
    }
    state.counters["presented"] = static_cast<double>(surface->present_count());
}
BENCHMARK(BM_LoadingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// For scale: one upload of a texture of the face's content size in this window (972 x 972),
// as each hand texture and the full background are uploaded.
void BM_ContentTextureUpload(benchmark::State& state) {
    std::string failure;
    const Gpu* gpu = shared_gpu(failure);
    if (gpu == nullptr) return state.SkipWithError(failure.c_str());
    const std::uint32_t side = kHeight * 9 / 10;
    const Pixmap pixmap = *Pixmap::create(side, side);
    for (auto _ : state) {
        TextureBinding binding =
            create_texture_bind_group(gpu->device, gpu->queue, pixmap, "Upload");
        benchmark::DoNotOptimize(binding);
        state.PauseTiming();
        (void)gpu::wait_for_queue(gpu->instance, gpu->queue);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContentTextureUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
