/*
 * Starts a program with a chosen environment, sends its standard error to a file and follows it to
 * its end. changed_environment builds the environment from this process's own, with overrides and
 * removals. The constructor spawns the child and opens a WatchedProcess on it. wait collects the
 * exit status once and reads the standard error then. send stops after that point. wait_for_text
 * polls a log file, waking on directory changes or on the process ending. The destructor kills any
 * run still going and prints its standard error only if the test failed.
 */
#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vantorell::end_to_end {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0, because a negative timeout would make poll wait forever.
int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

}  // namespace

// Entries without '=' are skipped. An override replaces a variable, and a nullopt value removes
// it. The result comes out sorted by name, one entry per name.
std::vector<std::string> changed_environment(const EnvChanges& env) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::size_t equals = text.find('=');
        if (equals == std::string::npos) continue;
        variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : env) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> texts;
    for (const auto& [name, value] : variables) texts.push_back(name + "=" + value);
    return texts;
}

ProgramRun::ProgramRun(const std::vector<std::string>& arguments, const EnvChanges& env,
                       const std::filesystem::path& stderr_path)
    : ProgramRun(VANTORELL_PROGRAM, arguments, changed_environment(env), stderr_path) {}

ProgramRun::ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
                       std::vector<std::string> environment,
                       const std::filesystem::path& stderr_path)
    : stderr_path_(stderr_path) {
    // argv[0] is the program itself. posix_spawnp looks it up on PATH when it has no slash.
    std::vector<std::string> argv_texts = {program};
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> envp;
    // The pointers point into environment and argv_texts, which outlive the spawn below.
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& text : argv_texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is discarded. Standard error goes to stderr_path, truncated first and made
    // with mode 0644.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error(std::string("cannot start: ") + std::strerror(error));
    process_ = WatchedProcess::open(pid);
    // A child that cannot be followed is killed and reaped, so no zombie is left behind.
    if (!process_) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        throw std::runtime_error(std::string("cannot follow: ") + std::strerror(errno));
    }
}

// An unfinished run is killed and given up to 10 s to be collected.
ProgramRun::~ProgramRun() {
    if (!status_) {
        send(SIGKILL);
        (void)wait(std::chrono::seconds(10));
    }
    if (::testing::Test::HasFailure() && !errors_.empty()) {
        std::cout << "Standard error of the process " << pid() << ":\n" << errors_ << std::endl;
    }
}

// Once status_ is set, later calls return it at once without waiting again.
std::optional<int> ProgramRun::wait(std::chrono::milliseconds timeout) {
    if (!status_ && process_->wait_for_end(timeout)) {
        status_ = process_->collect();
        errors_ = read_file(stderr_path_);
    }
    return status_;
}

void ProgramRun::send(int signal) const {
    // Once the status is collected the process is gone, so nothing is sent.
    if (!status_) process_->send(signal);
}

// A missing or unreadable file yields an empty string.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ProgramRun::wait_for_text(const std::filesystem::path& file, const std::string& text,
                               std::chrono::milliseconds timeout) const {
    auto deadline = Clock::now() + timeout;
    int notify = ::inotify_init1(IN_CLOEXEC);
    // The directory is watched, not the file, because the file may not exist yet.
    int watch = ::inotify_add_watch(notify, file.parent_path().c_str(),
                                    IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
    bool found = false;
    while (true) {
        if (read_file(file).find(text) != std::string::npos) {
            found = true;
            break;
        }
        pollfd entries[2] = {{.fd = notify, .events = POLLIN, .revents = 0},
                             {.fd = status_ ? -1 : process_->pidfd(), .events = POLLIN, .revents = 0}};
        int left = remaining_ms(deadline);
        // The loop stops at the deadline, on a failed watch, on a poll timeout or error, or when
        // the process ends. A last read still counts text written just before the exit.
        if (left == 0 || watch < 0 || ::poll(entries, 2, left) <= 0 ||
            (entries[1].revents & POLLIN) != 0) {
            found = read_file(file).find(text) != std::string::npos;
            break;
        }
        // Draining the queued events makes the next poll block until a new change arrives.
        char buffer[4096];
        (void)!::read(notify, buffer, sizeof buffer);
    }
    ::close(notify);
    return found;
}

}  // namespace vantorell::end_to_end
