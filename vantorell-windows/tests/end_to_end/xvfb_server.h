#pragma once

// An X server of the test's own (Xvfb on the first free display number), ended with this
// object.

#include <sys/types.h>

#include <optional>
#include <string>

namespace vantorell::end_to_end {

class XvfbServer {
public:
    // One screen of this geometry, "WIDTHxHEIGHTxDEPTH".
    explicit XvfbServer(const std::string& screen);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The display's name (":N") once it takes connections; nothing when it did not start.
    const std::optional<std::string>& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::optional<std::string> display_;
};

}  // namespace vantorell::end_to_end
