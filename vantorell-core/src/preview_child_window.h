#pragma once

// The preview's window: an Xlib child of the screensaver host's window, made on a
// connection of its own that lives as long as the child. SDL takes the child over.

#include <cstdint>
#include <memory>

#include "clock_window.h"
#include "result.h"

namespace vantorell {

class PreviewChildWindow {
public:
    // Fails (never through Xlib's default handler) when the host's window is gone.
    static Result<std::unique_ptr<PreviewChildWindow>> create(std::uint64_t parent,
                                                              WindowSize size);
    // Destroys the child (quietly when the host took it along), then closes the connection.
    ~PreviewChildWindow();
    PreviewChildWindow(const PreviewChildWindow&) = delete;
    PreviewChildWindow& operator=(const PreviewChildWindow&) = delete;

    unsigned long window() const { return window_; }
    std::uint64_t parent() const { return parent_; }
    void map();
    // The connection's descriptor, readable when the host's window changes.
    int fd() const;
    // Reads what the connection has received: whether the host's window (and with it the
    // child) has been destroyed. SDL never reports this for a window it did not make.
    bool host_destroyed();

private:
    PreviewChildWindow(void* display, std::uint64_t parent, unsigned long window)
        : display_(display), parent_(parent), window_(window) {}

    void* display_;
    std::uint64_t parent_;
    unsigned long window_;
    bool host_destroyed_ = false;
};

}  // namespace vantorell
