/*
 * Starts an Xvfb server with its own random display number for the tests and stops it when the
 * XServer object goes. The server is told to write its display number to a pipe once it takes
 * connections, and start reads that number until the newline or a ten-second silence, then keeps
 * it as ":<number>". When asked, a fresh MIT-MAGIC-COOKIE-1 record is written to an authority file
 * first and the server gets it through -auth. The destructor sends SIGTERM and waits up to ten
 * seconds for the end.
 */
#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "program_run.h"

namespace vantorell::end_to_end {
namespace {

// A two-byte big-endian length, then the bytes: "MIT-MAGIC-COOKIE-1" has 18 bytes, so it is
// preceded by 0x00 and 0x12.
void put_field(std::string& record, const std::string& bytes) {
    record += static_cast<char>((bytes.size() >> 8) & 0xFF);
    record += static_cast<char>(bytes.size() & 0xFF);
    record += bytes;
}

// One record of the Xauthority format for any display on any host ("FamilyWild").
bool write_authority(const std::filesystem::path& file) {
    std::random_device random;  // the system's random source
    std::string cookie;
    // A 16-byte cookie, each byte taken from one draw of the system's random source.
    for (int i = 0; i < 16; ++i) cookie += static_cast<char>(random() & 0xFF);
    std::string record = "\xFF\xFF";
    // Empty address and display number fields, then the name of the scheme and the cookie.
    put_field(record, "");
    put_field(record, "");
    put_field(record, "MIT-MAGIC-COOKIE-1");
    put_field(record, cookie);
    // Mode 0600 keeps the cookie readable by this user only.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = ::write(fd, record.data(), record.size()) ==
                   static_cast<ssize_t>(record.size());
    return ::close(fd) == 0 && written;
}

}  // namespace

std::unique_ptr<XServer> XServer::start(const std::string& screen,
                                        const std::optional<std::filesystem::path>& authority) {
    if (authority && !write_authority(*authority)) return nullptr;
    int ready[2];
    if (::pipe(ready) != 0) return nullptr;
    ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> arguments = {"-displayfd", std::to_string(ready[1]), "-screen",
                                          "0",          screen,                   "-nolisten",
                                          "tcp"};
    if (authority) {
        arguments.push_back("-auth");
        arguments.push_back(authority->string());
    }
    std::unique_ptr<ProgramRun> run;
    try {
        // No extra environment changes; a failure to start leaves run null.
        run = std::make_unique<ProgramRun>("Xvfb", arguments, changed_environment({}),
                                           "/dev/null");
    } catch (const std::runtime_error&) {
    }
    ::close(ready[1]);
    // The write end is closed first, so that once Xvfb ends or closes its copy the read below sees
    // the end of the pipe and does not wait out the poll.
    if (!run) {
        ::close(ready[0]);
        return nullptr;
    }
    // Xvfb writes its display number once it takes connections.
    std::string number;
    pollfd entry{.fd = ready[0], .events = POLLIN, .revents = 0};
    char c = 0;
    // Each read waits up to ten seconds for the next byte; silence, an error or the end of the
    // pipe stops it early.
    while (::poll(&entry, 1, 10000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    // The server object is made before the check, so that a server that never answered is still
    // stopped by the destructor.
    std::unique_ptr<XServer> server(new XServer(std::move(run), ":" + number));
    if (number.empty()) return nullptr;  // the destructor ends the server that never answered
    return server;
}

XServer::XServer(std::unique_ptr<ProgramRun> run, std::string display)
    : run_(std::move(run)), display_(std::move(display)) {}

XServer::~XServer() {
    // Asks Xvfb to end, then waits up to ten seconds for it to do so.
    run_->send(SIGTERM);
    (void)run_->wait(std::chrono::seconds(10));
}

}  // namespace vantorell::end_to_end
