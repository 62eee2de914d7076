// Preparation of the clock's moving parts at 1080 x 1080 on whatever adapter the set-up
// finds (the software Vulkan driver in CI: set VK_ICD_FILENAMES). Each iteration waits for
// the queue, so uploads are counted; times are wall-clock.
//
// - BM_PrepareBuiltInFace: one preparation pass of the built-in face: parse, every element
//   renderer and the badge (target: a median of at most 40 ms).
// - BM_BuildGlyphSet: one pass of a seven-digit digital clock: one glyph set shared by
//   seven renderers.
// - BM_DigitUpdate: one value change of a digit: one whole-drawing raster and upload.
// - BM_ContentTextureUpload: the floor under the first and the last: one texture of the
//   content size (972 x 972 here) made and written through the queue, nothing drawn.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/brimcove_svg.h"
#include "metadata/metadata_parser.h"
#include "renderer/gpu_device.h"
#include "renderer/svg/clock_box.h"
#include "renderer/svg/element/badge_renderer.h"
#include "renderer/svg/element/digit_renderer.h"
#include "renderer/svg/element/glyph_renderer.h"
#include "renderer/svg/element/hand_renderer.h"
#include "renderer/svg/element/sprite_renderer.h"
#include "renderer/webgpu/requests.h"
#include "svg/render_tree.h"

namespace {

using namespace vantorell;
using namespace vantorell::renderer;

constexpr std::uint32_t kSide = 1080;

struct Gpu {
    gpu::Instance instance;
    gpu::Device device;
    gpu::Queue queue;
    std::shared_ptr<const ClockPipelines> pipelines;
};

std::optional<Gpu> make_gpu(std::string& failure) {
    auto made = create_headless_gpu();
    if (!made.ok()) return failure = made.error(), std::nullopt;
    auto pipelines = std::make_shared<const ClockPipelines>(
        create_pipelines(made->device, WGPUTextureFormat_BGRA8Unorm));
    return Gpu{std::move(made->instance), std::move(made->device), std::move(made->queue),
               std::move(pipelines)};
}

// One device for the whole run.
const Gpu* shared_gpu(benchmark::State& state) {
    static std::string failure;
    static const std::optional<Gpu> gpu = make_gpu(failure);
    if (!gpu) state.SkipWithError(("no GPU: " + failure).c_str());
    return gpu ? &*gpu : nullptr;
}

std::string builtin_face() {
    return {reinterpret_cast<const char*>(assets::brimcove_svg.data()),
            assets::brimcove_svg.size()};
}

std::unique_ptr<ElementRenderer> make_renderer(ClockElement element) {
    if (element.transform.rotate()) return std::make_unique<HandRenderer>(std::move(element));
    if (element.transform.text()) return std::make_unique<DigitRenderer>(std::move(element));
    if (element.transform.sprite()->glyphs)
        return std::make_unique<GlyphRenderer>(std::move(element));
    return std::make_unique<SpriteRenderer>(std::move(element));
}

// The context of a pass over a kSide x kSide window.
PrepareContext make_context(const Gpu& gpu, const std::string& svg, const svg::RenderTree& tree,
                            float size) {
    const ClockSizes sizes = clock_sizes(kSide, kSide, size, tree.width(), tree.height());
    return PrepareContext{
        .device = gpu.device,
        .queue = gpu.queue,
        .pipelines = gpu.pipelines,
        .svg = svg,
        .tree = tree,
        .window_width = kSide,
        .window_height = kSide,
        .clock_width = sizes.clock.width,
        .clock_height = sizes.clock.height,
        .content_width = sizes.content.width,
        .content_height = sizes.content.height,
    };
}

// One pass over `svg`: parse, prepare a renderer per element (and the badge), wait for the
// queue. Gives the wall time, or nothing after an error (reported on the state).
std::optional<double> prepare_pass(benchmark::State& state, const Gpu& gpu, const std::string& svg,
                                   const std::vector<ClockElement>& elements, float size,
                                   bool badge) {
    const auto start = std::chrono::steady_clock::now();
    auto tree = svg::parse_svg(svg);
    if (!tree.ok()) return state.SkipWithError(tree.error().c_str()), std::nullopt;
    const PrepareContext context = make_context(gpu, svg, *tree, size);
    std::vector<std::unique_ptr<ElementRenderer>> renderers;
    for (const ClockElement& element : clone_clock_elements(elements))
        renderers.push_back(make_renderer(element));
    if (badge) renderers.push_back(std::make_unique<BadgeRenderer>());
    for (const auto& renderer : renderers) {
        if (auto prepared = renderer->prepare(context); !prepared.ok()) {
            return state.SkipWithError(prepared.error().c_str()), std::nullopt;
        }
    }
    if (auto done = gpu::wait_for_queue(gpu.instance, gpu.queue); !done.ok()) {
        return state.SkipWithError(done.error().c_str()), std::nullopt;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PrepareBuiltInFace(benchmark::State& state) {
    const Gpu* gpu = shared_gpu(state);
    if (gpu == nullptr) return;
    const std::string svg = builtin_face();
    auto metadata = parse_metadata(svg, {});
    if (!metadata.ok()) return state.SkipWithError(metadata.error().c_str());
    const float size = metadata->size_fraction(ClockTime::midnight()).value_or(0.9f);
    state.counters["elements"] = static_cast<double>(metadata->elements.size());
    for (auto _ : state) {
        const auto seconds = prepare_pass(state, *gpu, svg, metadata->elements, size, true);
        if (!seconds) return;
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(BM_PrepareBuiltInFace)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// Seven positions of one prefix, digits drawn as text, as the digital-clock tag makes them.
std::string digital_face() {
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='700' height='200'>"
        "<rect width='700' height='200' fill='#102030'/>";
    for (int d = 0; d < 10; ++d) {
        svg += fmt::format(
            "<g id='dg_{}'><text x='0' y='150' font-family='DejaVu Sans' font-size='120' "
            "fill='#f0f0f0'>{}</text></g>",
            d, d);
    }
    return svg + "</svg>";
}

std::vector<ClockElement> digital_elements() {
    std::vector<ClockElement> elements;
    for (int i = 0; i < 7; ++i) {
        auto value = ValueExpression::create(fmt::format("$second % {}", i + 3), {});
        GlyphPlacement placement{"dg", fmt::format("m{}", i),
                                 DrawingPoint{50.0f + 100.0f * i, 100.0f}, FadeDuration{300}};
        elements.push_back(
            ClockElement{fmt::format("d{}", i),
                         ElementTransform{ElementTransform::Sprite{*value, std::move(placement)}}});
    }
    return elements;
}

void BM_BuildGlyphSet(benchmark::State& state) {
    const Gpu* gpu = shared_gpu(state);
    if (gpu == nullptr) return;
    const std::string svg = digital_face();
    const std::vector<ClockElement> elements = digital_elements();
    for (auto _ : state) {
        const auto seconds = prepare_pass(state, *gpu, svg, elements, 0.9f, false);
        if (!seconds) return;
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(BM_BuildGlyphSet)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_DigitUpdate(benchmark::State& state) {
    const Gpu* gpu = shared_gpu(state);
    if (gpu == nullptr) return;
    // The built-in face with a number on it.
    std::string svg = builtin_face();
    svg.insert(svg.rfind("</svg>"),
               "<g id='digit'><text x='180' y='250' font-family='DejaVu Sans' font-size='30' "
               "fill='#ffffff'>0</text></g>");
    auto tree = svg::parse_svg(svg);
    if (!tree.ok()) return state.SkipWithError(tree.error().c_str());
    const PrepareContext context = make_context(*gpu, svg, *tree, 0.9f);
    auto value = ValueExpression::create("$second", {});
    DigitRenderer digit(ClockElement{"digit", ElementTransform{ElementTransform::Text{*value}}});
    if (auto prepared = digit.prepare(context); !prepared.ok())
        return state.SkipWithError(prepared.error().c_str());
    std::uint32_t second = 0;
    for (auto _ : state) {
        second = second % 59 + 1;
        const auto start = std::chrono::steady_clock::now();
        digit.update(gpu->queue, ClockTime{0, 0, second, 0});
        if (auto done = gpu::wait_for_queue(gpu->instance, gpu->queue); !done.ok()) {
            return state.SkipWithError(done.error().c_str());
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["textures"] = static_cast<double>(digit.textures_made());
}
BENCHMARK(BM_DigitUpdate)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_ContentTextureUpload(benchmark::State& state) {
    const Gpu* gpu = shared_gpu(state);
    if (gpu == nullptr) return;
    const ClockSizes sizes = clock_sizes(kSide, kSide, 0.9f, 360, 360);
    const Pixmap pixmap = *Pixmap::create(sizes.content.width, sizes.content.height);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const TextureBinding texture =
            create_texture_bind_group(gpu->device, gpu->queue, pixmap, "Upload Texture");
        if (auto done = gpu::wait_for_queue(gpu->instance, gpu->queue); !done.ok()) {
            return state.SkipWithError(done.error().c_str());
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ContentTextureUpload)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace
