// Compiling and evaluating the built-in face's formulas.

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "metadata/formula/formula.h"
#include "settings/setting_value.h"

namespace {

using namespace vantorell;

// Both benchmarks index this array with `state.range(0)` from `DenseRange(0, 4)`, so its five
// entries map one to one onto the arguments 0 to 4, and any added formula needs the range widened
// to match.
constexpr std::array<std::string_view, 5> FORMULAS = {
    "$hour * 30 + $minute * 0.5",          "$minute * 6 + $second * 0.1", "$second * 6", "$glass",
    "mix($color1, $color2, $second / 59)",
};

// The built-in face's options with their defaults.
SettingsMap face_options() {
    // The formulas name `$glass`, `$color1` and `$color2`, which match keys inserted here.
    SettingsMap options;
    options.insert("backgroundcolor", SettingValue::color(Rgb{0, 0, 0}));
    options.insert("seconds", SettingValue::boolean(true));
    options.insert("glass", SettingValue::boolean(true));
    options.insert("ring", SettingValue::boolean(true));
    options.insert("color1", SettingValue::color(Rgb{255, 0, 0}));
    options.insert("color2", SettingValue::color(Rgb{255, 255, 0}));
    options.insert("size", SettingValue::number(90));
    return options;
}

void BM_Compile(benchmark::State& state) {
    const SettingsMap options = face_options();
    const std::string_view text = FORMULAS[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(text));
    for (auto _ : state) {
        // Compile errors are not checked; `DoNotOptimize` only keeps the result alive so the call
        // cannot be optimised away.
        auto formula = compile_formula(text, options);
        benchmark::DoNotOptimize(formula);
    }
}

void BM_Evaluate(benchmark::State& state) {
    const SettingsMap options = face_options();
    const std::string_view text = FORMULAS[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(text));
    // Compiled once outside the timed loop, so only evaluation is measured; a formula that fails
    // to compile skips the benchmark.
    auto formula = compile_formula(text, options);
    if (!formula.ok()) {
        state.SkipWithError(formula.error().c_str());
        return;
    }
    const std::shared_ptr<const Formula> compiled = *formula;
    std::uint32_t tick = 0;
    for (auto _ : state) {
        // The counter walks through the day one second per iteration: tick 3725 gives 3725/3600 =
        // 1, (3725/60) % 60 = 2 and 3725 % 60 = 5, that is 01:02:05, wrapping after 86400 ticks.
        const ClockTime time{(tick / 3600) % 24, (tick / 60) % 60, tick % 60, 0};
        auto value = compiled->evaluate(time);
        benchmark::DoNotOptimize(value);
        ++tick;
    }
}

// Each of the five formulas runs five repetitions, and only their aggregates are reported.
BENCHMARK(BM_Compile)->DenseRange(0, 4)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Evaluate)->DenseRange(0, 4)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
