#pragma once

// A worker spawner for tests: runs each job inline, keeps it until asked, or starts it on a
// thread that the test joins. Every job runs under the same catch-all top as the program's.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "renderer/svg/worker.h"

namespace vantorell::renderer::testing {

class TestSpawner final : public WorkerSpawner {
public:
    enum class Mode { Inline, OnDemand, Thread };

    explicit TestSpawner(Mode mode = Mode::Inline) : mode_(mode) {}
    ~TestSpawner() override { join(); }

    void spawn(std::string_view name, WorkerJob job) override {
        ++spawned_;
        switch (mode_) {
        case Mode::Inline:
            run_worker(name, std::move(job));
            break;
        case Mode::OnDemand:
            queued_.emplace_back(std::string(name), std::move(job));
            break;
        case Mode::Thread:
            threads_.emplace_back([name = std::string(name), job = std::move(job)]() mutable {
                run_worker(name, std::move(job));
            });
            break;
        }
    }

    // OnDemand: runs the oldest kept job on the calling thread; false when none is kept.
    bool run_next() {
        if (queued_.empty()) return false;
        auto [name, job] = std::move(queued_.front());
        queued_.pop_front();
        run_worker(name, std::move(job));
        return true;
    }
    void run_all() {
        while (run_next()) {}
    }
    // Drops the kept jobs without running them: what they own is released, unsent.
    void drop_all() { queued_.clear(); }

    // Thread: waits for every started thread.
    void join() {
        for (std::thread& thread : threads_) {
            if (thread.joinable()) thread.join();
        }
        threads_.clear();
    }

    std::size_t spawned() const { return spawned_; }
    std::size_t queued() const { return queued_.size(); }

private:
    Mode mode_;
    std::size_t spawned_ = 0;
    std::deque<std::pair<std::string, WorkerJob>> queued_;
    std::vector<std::thread> threads_;
};

}  // namespace vantorell::renderer::testing
