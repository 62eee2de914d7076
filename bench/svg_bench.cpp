// Costs of preparing the built-in face: the whole drawing and one hand at 1080 x 1080, and
// the recolouring that each change of style runs.

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "assets/brimcove_svg.h"
#include "svg/rasterize.h"
#include "svg/recolor.h"

namespace {

using namespace vantorell;
using namespace vantorell::svg;

// Measures with Google Benchmark three costs for the built-in face: drawing the whole face to a
// 1080 x 1080 pixmap, drawing one hand from a tree that is already parsed, and recolouring the
// face's SVG text. Each loop skips with the error text when a step fails, and passes its result to
// DoNotOptimize so that the work is not optimised away.
constexpr std::uint32_t SIDE = 1080;

// The embedded bytes are viewed as characters without a copy, so every call reads the same data.
std::string_view face() {
    return {reinterpret_cast<const char*>(assets::brimcove_svg.data()), assets::brimcove_svg.size()};
}

void BM_RasterizeFace(benchmark::State& state) {
    for (auto _ : state) {
        auto pixmap = rasterize_svg(face(), SIDE, SIDE);
        if (!pixmap.ok()) state.SkipWithError(pixmap.error().c_str());
        benchmark::DoNotOptimize(pixmap);
    }
}
BENCHMARK(BM_RasterizeFace)->Unit(benchmark::kMillisecond);

void BM_RasterizeHand(benchmark::State& state) {
    // The parse runs once, outside the timed loop, so this benchmark gives only the drawing of one
    // element.
    auto tree = parse_svg(face());
    if (!tree.ok()) {
        state.SkipWithError(tree.error().c_str());
        return;
    }
    for (auto _ : state) {
        auto pixmap = rasterize_element(*tree, "minute_hand", SIDE, SIDE);
        if (!pixmap.ok()) state.SkipWithError(pixmap.error().c_str());
        benchmark::DoNotOptimize(pixmap);
    }
}
BENCHMARK(BM_RasterizeHand)->Unit(benchmark::kMillisecond);

void BM_RecolorFace(benchmark::State& state) {
    // There are two requests: the fire parts and the ring light get one colour, and the shine
    // parts get white. The benchmark reports in microseconds, because this step costs far less
    // than drawing.
    const std::vector<RecolorRequest> requests = {
        {{"ring_fire", "arrow_outer_fire", "arrow_inner_fire", "ring_light"}, true, {0, 160, 255}, {}},
        {{"ring_shine", "arrow_outer_shine", "arrow_inner_shine"}, true, {255, 255, 255}, {}},
    };
    for (auto _ : state) {
        auto svg = recolor_svg(face(), requests);
        if (!svg.ok()) state.SkipWithError(svg.error().c_str());
        benchmark::DoNotOptimize(svg);
    }
}
BENCHMARK(BM_RecolorFace)->Unit(benchmark::kMicrosecond);

}  // namespace
