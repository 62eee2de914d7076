// A clock whose colour changes every second, drawn on its own threads and clock for a while
// at 1280 x 800: its resident memory must level off and no GPU error may be logged.
// scripts/soak runs the same test for ten minutes (VANTORELL_SOAK_SECONDS=600).

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "local_clock_time.h"
#include "svg_clock_fixture.h"

namespace vantorell::renderer::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

long env_seconds(const char* name, long fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return fallback;
    const long parsed = std::strtol(value, nullptr, 10);
    return parsed > 0 ? parsed : fallback;
}

double resident_mib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

class SvgClockSoakTest : public SvgClockTest {
protected:
    void SetUp() override {
        // The program's own threads and clock.
        const RendererServices program = RendererServices::program();
        threads_ = program.spawner;
        steady_ = program.clock;
        // A fixed threshold: large images always come from and go back to the system, so
        // that the resident size shows what is alive, not where the allocator's dynamic
        // threshold happened to settle (it moves once, by a few images, at a random time).
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        SvgClockTest::SetUp();
    }
};

TEST_F(SvgClockSoakTest, MemoryLevelsOffAndNoGpuErrorIsLogged) {
    const long total = env_seconds("VANTORELL_SOAK_SECONDS", 20);
    const long every = env_seconds("VANTORELL_SOAK_REPORT_SECONDS", total >= 120 ? 60 : 2);
    // Every second a new colour, faded in over 300 ms, with a hand that moves smoothly.
    const std::string face = hand_face(
        "$second * 6 + $millisecond * 0.006",
        "<fill id=\"bg frame\" value=\"mix(#ff0000, #0000ff, $second / 59)\" fade=\"300\"/>");
    pending_.emplace(make_pending(face, 1280, 800, local_clock_time()));
    std::unique_ptr<SvgClockRenderer> renderer;
    while (!renderer) {
        PollResult result = pending_->poll();
        ASSERT_NE(result.kind, PollResult::Kind::Error) << result.error;
        if (result.kind == PollResult::Kind::Ready) renderer = std::move(result.renderer);
        std::this_thread::sleep_for(milliseconds(16));
    }
    pending_.reset();
    // A short run warms up first with a new look as often as one can be made, so that the
    // driver's memory pools (which grow by whole blocks of several megabytes when more looks
    // overlap than before) have seen their busiest moments before anything is measured.
    if (total < 120) {
        const auto until = steady_clock::now() + seconds(10);
        for (std::uint32_t frame = 0; steady_clock::now() < until; ++frame) {
            renderer->render(at(10, 0, frame % 60));
            std::this_thread::sleep_for(milliseconds(16));
        }
    }

    // Each period reports its lowest reading: images in flight between a worker and the GPU
    // lift single readings by several megabytes, a leak lifts the floor.
    std::vector<double> samples;
    double period_low = resident_mib();
    const auto start = steady_clock::now();
    auto next_report = start + seconds(every);
    auto next_reading = start;
    std::size_t frames = 0;
    while (steady_clock::now() - start < seconds(total)) {
        renderer->render(local_clock_time());
        ++frames;
        const auto now = steady_clock::now();
        if (now >= next_reading) {
            period_low = std::min(period_low, resident_mib());
            next_reading = now + milliseconds(250);
        }
        if (now >= next_report) {
            samples.push_back(period_low);
            std::printf("soak: %lds, %zu frames, resident %.1f MiB\n",
                        static_cast<long>(std::chrono::duration_cast<seconds>(now - start).count()),
                        frames, period_low);
            std::fflush(stdout);
            period_low = resident_mib();
            next_report += seconds(every);
        }
        const auto wake = std::min(renderer->next_redraw().value_or(now + milliseconds(100)),
                                   now + milliseconds(100));
        std::this_thread::sleep_until(wake);
    }
    renderer.reset();
    // A long run's first minute is its warm-up.
    const std::size_t warm = total >= 120 ? 1 : 0;
    ASSERT_GT(samples.size(), warm);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LE(samples.back(), samples[warm] * 1.05)
        << "resident memory grew from " << samples[warm] << " to " << samples.back() << " MiB";
#else
    // AddressSanitizer holds freed memory back in its quarantine, which fills as the run goes
    // on: the resident size tells nothing here, and its leak checker covers what this would.
#endif
    EXPECT_TRUE(gpu_errors().empty());
    EXPECT_GT(frames, static_cast<std::size_t>(total) * 10);
}

}  // namespace
}  // namespace vantorell::renderer::testing
