/*
 * Runs Xvfb as a child that picks its own free display and writes the number to a pipe. The
 * constructor sets display_ only when a number arrives. The destructor terminates and reaps the
 * child whenever spawning succeeded.
 */
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantorell::end_to_end {

XvfbServer::XvfbServer(const std::string& screen) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    // The parent closes its copy of the write end after spawning, so a dead Xvfb gives end of
    // file.
    std::string fd = std::to_string(ready[1]);
    const char* argv[] = {"Xvfb",      "-displayfd", fd.c_str(), "-screen", "0",
                          screen.c_str(), "-nolisten", "tcp",      nullptr};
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
        return;
    }
    // Xvfb writes its display number once it takes connections.
    std::string number;
    pollfd entry{.fd = ready[0], .events = POLLIN, .revents = 0};
    char c = 0;
    // Each poll waits up to ten seconds; a timeout, end of file or newline stops reading, so
    // "99\n" gives ":99".
    while (::poll(&entry, 1, 10000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    // pid_ stays -1 when the pipe or spawn failed.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace vantorell::end_to_end
