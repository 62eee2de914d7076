#pragma once

// An Xvfb display of the tests' own on the first free number, ended with this object.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vantorell::end_to_end {

class ProgramRun;

class XServer {
public:
    // One screen of this geometry, "WIDTHxHEIGHTxDEPTH"; nothing when Xvfb cannot be
    // started. With an authority file, one is written there (a fresh cookie, readable by its
    // owner only) and the server takes only the clients that show that cookie; without one
    // it takes every local client.
    static std::unique_ptr<XServer> start(
        const std::string& screen = "1280x800x24",
        const std::optional<std::filesystem::path>& authority = std::nullopt);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The DISPLAY value, ":<number>".
    const std::string& display() const { return display_; }

private:
    XServer(std::unique_ptr<ProgramRun> run, std::string display);

    std::unique_ptr<ProgramRun> run_;
    std::string display_;
};

}  // namespace vantorell::end_to_end
