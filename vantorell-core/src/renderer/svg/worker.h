#pragma once

// Workers: jobs that run off the main thread, own everything they use, and report back
// through a one-shot channel. How a job is started is injected, so that tests can run it
// inline or step by step and join what they start.

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vantorell::renderer {

// A move-only job (it owns its channel's sender and its copies of texts and GPU handles).
class WorkerJob {
public:
    WorkerJob() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, WorkerJob>>>
    WorkerJob(F&& f) : impl_(std::make_unique<Model<std::decay_t<F>>>(std::forward<F>(f))) {}

    explicit operator bool() const { return impl_ != nullptr; }
    void operator()() { impl_->run(); }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual void run() = 0;
    };
    template <class F>
    struct Model final : Concept {
        explicit Model(F f) : f(std::move(f)) {}
        void run() override { f(); }
        F f;
    };
    std::unique_ptr<Concept> impl_;
};

// The top of every worker: runs the job and catches everything it throws, logging it at
// error level with its text under `name`. The job (and with it its sender) is released
// before this returns, so the receiver then sees the message or a closed channel.
void run_worker(std::string_view name, WorkerJob job);

// Starts workers. `name` says what the worker does, for its log line should it fail.
class WorkerSpawner {
public:
    virtual ~WorkerSpawner() = default;
    virtual void spawn(std::string_view name, WorkerJob job) = 0;
};

// The program's: an unnamed thread per job, never joined. A thread that cannot be started
// throws std::system_error on the calling thread, which stops the program.
class ThreadSpawner final : public WorkerSpawner {
public:
    void spawn(std::string_view name, WorkerJob job) override;
};

}  // namespace vantorell::renderer
