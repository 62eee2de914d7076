// Costs of the paths that read a face from outside: the trial drawing at start-up, and the
// metadata parse and recolouring of faces with many tags.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>
#include <string_view>

#include "assets/brimcove_svg.h"
#include "metadata/face_drawing_plan.h"
#include "metadata/metadata_parser.h"
#include "svg/face_check.h"

namespace {

using namespace vantorell;

std::string_view builtin_face() {
    return {reinterpret_cast<const char*>(assets::brimcove_svg.data()), assets::brimcove_svg.size()};
}

// CPU seconds of the reaped children so far, user and system.
double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Real time includes waiting for a core for the child; the child's own CPU time is reported
// beside it as child_cpu_ms.
void run_checks(benchmark::State& state, std::string_view svg, const svg::FaceDrawingPlan& plan) {
    const double before = children_cpu_seconds();
    for (auto _ : state) {
        auto checked = svg::check_face_drawing(svg, plan);
        if (!checked.ok()) state.SkipWithError(checked.error().c_str());
    }
    state.counters["child_cpu_ms"] = benchmark::Counter(
        (children_cpu_seconds() - before) * 1e3 / static_cast<double>(state.iterations()));
}

// What start-up adds for the built-in face: the whole trial, fork to reaping.
void BM_FaceCheckBuiltin(benchmark::State& state) {
    const auto metadata = parse_metadata(builtin_face(), {});
    if (!metadata.ok()) {
        state.SkipWithError(metadata.error().c_str());
        return;
    }
    run_checks(state, builtin_face(), face_drawing_plan(*metadata));
}
BENCHMARK(BM_FaceCheckBuiltin)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the check: a child that draws nothing.
void BM_FaceCheckEmpty(benchmark::State& state) { run_checks(state, "", {}); }
BENCHMARK(BM_FaceCheckEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

