// Every end-to-end test runs on an X display of its own, so that no other test's windows
// take the keys and pointer moves meant for the program, nor cover what it draws.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace vantorell::end_to_end {
namespace {

class PrivateDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        int ready[2];
        if (::pipe(ready) != 0) return;
        ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
        std::string fd = std::to_string(ready[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24",
                              "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        int error = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv),
                                 environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        if (error != 0) {
            pid_ = -1;
            ::close(ready[0]);
            return;  // the tests use the display they were given, if any
        }
        // Xvfb writes its display number once it takes connections.
        std::string number;
        pollfd entry{.fd = ready[0], .events = POLLIN, .revents = 0};
        char c = 0;
        while (::poll(&entry, 1, 10000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (number.empty()) return;
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    void TearDown() override {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

[[maybe_unused]] ::testing::Environment* const kDisplay =
    ::testing::AddGlobalTestEnvironment(new PrivateDisplay);

}  // namespace
}  // namespace vantorell::end_to_end
