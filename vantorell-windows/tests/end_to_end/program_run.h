#pragma once

// The real program (or a host that runs it) as a child process for end-to-end tests: its
// own configuration folder, its log in a file, standard error kept, waits that end on the
// event they wait for (the child's exit, a log line, a window being mapped) or at a deadline.
// Once the test has failed, the child's standard error is shown with the test's output: some
// reports are seen nowhere else (UndefinedBehaviorSanitizer's in a sanitized build).

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "watched_process.h"

namespace vantorell::end_to_end {

using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The tests' own environment changed by env (nothing: the variable is removed), as
// "NAME=value" texts.
std::vector<std::string> changed_environment(const EnvChanges& env);

class ProgramRun {
public:
    // Starts the program with these arguments in the environment of the tests, changed by
    // env (nothing: the variable is removed). Standard error goes to stderr_path.
    ProgramRun(const std::vector<std::string>& arguments, const EnvChanges& env,
               const std::filesystem::path& stderr_path);
    // Starts another program (looked up on PATH when the name has no "/") with exactly
    // this environment, "NAME=value" each. Throws std::runtime_error when it cannot start.
    ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
               std::vector<std::string> environment, const std::filesystem::path& stderr_path);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The exit status, or -signal when a signal ended it; nothing when still running at the
    // deadline.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    void send(int signal) const;
    int pid() const { return process_->pid(); }
    // Waits until the file holds text, reading it again whenever it changes; gives up when
    // the program ends without writing it.
    bool wait_for_text(const std::filesystem::path& file, const std::string& text,
                       std::chrono::milliseconds timeout) const;

private:
    std::optional<WatchedProcess> process_;
    std::optional<int> status_;
    std::filesystem::path stderr_path_;
    // Standard error as it was when the process ended: the next run may write the same file.
    std::string errors_;
};

std::string read_file(const std::filesystem::path& file);

}  // namespace vantorell::end_to_end
