// How much a shown clock costs while nothing changes but the time: the event loop with the
// built-in face (or the message screen) full screen on the X display for a while, counting
// the loop's wake-ups per second, every sleep of the main thread per second (the loop's,
// and the waits inside a frame for the driver and the X server), and the whole process's
// CPU use in percent of one core. Targets: at most 3 wake-ups per second and 3 % of a core
// at 1280 x 800. Run under the test display with the software driver (scripts/test-env,
// start_test_display).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "app.h"
#include "assets/brimcove_svg.h"
#include "event_loop.h"
#include "idle_counter.h"

namespace {

using namespace vantorell;
using namespace std::chrono_literals;

constexpr auto kSettle = 3s;  // start-up, preparation and the full-size background
constexpr auto kMeasure = 10s;

void run_idle(benchmark::State& state, ViewServices services) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("DISPLAY is not set: run under the test display");
        return;
    }
    for (auto _ : state) {
        auto loop = EventLoop::create();
        if (!loop.ok()) {
            state.SkipWithError(loop.error().c_str());
            return;
        }
        App app = App::from_bytes({assets::brimcove_svg.begin(), assets::brimcove_svg.end()}, 1000,
                                  std::move(services));
        app.set_fullscreen(true);
        IdleFigures figures;
        std::uint64_t loop_sleeps = 0;
        const int main_thread = IdleCounter::current_thread();
        std::atomic<bool> running{true};
        std::thread probe([&] {
            const auto sleep = [&](auto duration) {
                const auto end = std::chrono::steady_clock::now() + duration;
                while (running && std::chrono::steady_clock::now() < end) {
                    std::this_thread::sleep_for(50ms);
                }
            };
            sleep(kSettle);
            const IdleCounter counter(main_thread);
            const std::uint64_t first_sleeps = loop->sleeps();
            sleep(kMeasure);
            figures = counter.figures();
            loop_sleeps = loop->sleeps() - first_sleeps;
            if (running) kill(getpid(), SIGTERM);
        });
        auto result = loop->run(app);
        running = false;
        probe.join();
        if (!result.ok()) {
            state.SkipWithError(result.error().c_str());
            return;
        }
        state.SetIterationTime(figures.seconds);
        state.counters["loop_wakeups_per_s"] =
            figures.seconds > 0 ? loop_sleeps / figures.seconds : 0.0;
        state.counters["thread_sleeps_per_s"] = figures.wakeups_per_second();
        state.counters["cpu_percent"] = figures.cpu_percent();
    }
}

void BM_IdleClock(benchmark::State& state) { run_idle(state, ViewServices::system()); }

// The floor: the loop ticking once a second with nothing to draw but a copied picture.
void BM_IdleMessageScreen(benchmark::State& state) {
    ViewServices services = ViewServices::system();
    services.create_clock_renderer =
        [](const ClockSource&, const std::shared_ptr<ClockWindow>&, const SettingsMap&,
           const std::shared_ptr<const LoopWaker>&)
        -> renderer::CreateResult<std::unique_ptr<PendingClockRenderer>> {
        return renderer::CreateError::no_gpu("measuring the message screen");
    };
    run_idle(state, std::move(services));
}

}  // namespace

BENCHMARK(BM_IdleClock)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleMessageScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
