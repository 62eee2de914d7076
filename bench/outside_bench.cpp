// Costs of the paths that read a face from outside: the trial drawing at start-up, and the
// metadata parse and recolouring of faces with many tags.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>
#include <string_view>

#include "../vantorell-core/tests/metadata/many_tags.h"
#include "assets/brimcove_svg.h"
#include "metadata/face_drawing_plan.h"
#include "metadata/metadata_parser.h"
#include "svg/face_check.h"
#include "svg/recolor.h"
#include "svg/xml/xml_document.h"

namespace {

using namespace vantorell;

std::string_view builtin_face() {
    return {reinterpret_cast<const char*>(assets::brimcove_svg.data()),
            assets::brimcove_svg.size()};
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

constexpr int TAGS = 10000;

const std::string& face_of_hands(bool through_entities) {
    static const std::string faces[2] = {
        testing::many_tags("", "<rotate id='h' value='$second * 6' pivot='p'/>", TAGS, false,
                           "<g id='h'><rect width='4' height='90'/></g>"
                           "<circle id='p' cx='180' cy='180' r='2'/>"),
        testing::many_tags("", "<rotate id='h' value='$second * 6' pivot='p'/>", TAGS, true,
                           "<g id='h'><rect width='4' height='90'/></g>"
                           "<circle id='p' cx='180' cy='180' r='2'/>"),
    };
    return faces[through_entities ? 1 : 0];
}

// 10,000 hands turning about one pivot; argument 1: written through nested entities.
void BM_ParseMetadataManyHands(benchmark::State& state) {
    const std::string& svg = face_of_hands(state.range(0) != 0);
    for (auto _ : state) {
        auto metadata = parse_metadata(svg, {});
        if (!metadata.ok()) state.SkipWithError(metadata.error().c_str());
        benchmark::DoNotOptimize(metadata);
    }
}
BENCHMARK(BM_ParseMetadataManyHands)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: reading the same face as XML.
void BM_ParseXmlManyHands(benchmark::State& state) {
    const std::string& svg = face_of_hands(state.range(0) != 0);
    for (auto _ : state) {
        auto document = xml::Document::parse(svg);
        if (!document.ok()) state.SkipWithError(document.error().c_str());
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_ParseXmlManyHands)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10,000 fills, each of one of 10,000 parts.
void BM_RecolorManyParts(benchmark::State& state) {
    std::string rects;
    std::vector<svg::RecolorRequest> requests;
    for (int i = 0; i < TAGS; ++i) {
        const std::string id = "r" + std::to_string(i);
        rects += "<rect id='" + id + "' fill='#000' stroke='#fff'/>";
        requests.push_back({{id}, true, {16, 32, 48}, {}});
    }
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='360' height='360'>" +
                            rects + "</svg>";
    for (auto _ : state) {
        auto result = svg::recolor_svg(svg, requests);
        if (!result.ok()) state.SkipWithError(result.error().c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RecolorManyParts)->Unit(benchmark::kMillisecond);

}  // namespace

