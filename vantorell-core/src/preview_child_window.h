#pragma once

// The preview's window: an Xlib child of the screensaver host's window, made on a
// connection of its own that lives as long as the child. SDL takes the child over. The
// child follows the host's size: SDL then reports its new size as for any window. It is made
// with the visual the clock's windows use (window_visual.h).

#include <cstdint>
#include <memory>

#include "clock_window.h"
#include "result.h"

namespace vantorell {

class PreviewChildWindow {
public:
    // Fails (never through Xlib's default handler) when the host's window is gone. The child
    // is made at `size`, or at the host's size when the host has changed since `size` was
    // read.
    static Result<std::unique_ptr<PreviewChildWindow>> create(std::uint64_t parent,
                                                              WindowSize size);
    // Destroys the child (quietly when the host took it along) and its colormap, then closes
    // the connection.
    ~PreviewChildWindow();
    PreviewChildWindow(const PreviewChildWindow&) = delete;
    PreviewChildWindow& operator=(const PreviewChildWindow&) = delete;

    unsigned long window() const { return window_; }
    std::uint64_t parent() const { return parent_; }
    void map();
    // The connection's descriptor, readable when the host's window changes.
    int fd() const;
    // Reads what the connection has received about the host's window, which SDL never
    // reports for a window it did not make: a new size is given to the child at once (a side
    // of 0 changes nothing); a destruction is kept for host_destroyed.
    void follow_host();
    // Whether the host's window (and with it the child) has been destroyed.
    bool host_destroyed() const { return host_destroyed_; }

private:
    PreviewChildWindow(void* display, std::uint64_t parent, unsigned long window,
                       unsigned long colormap, WindowSize size)
        : display_(display), parent_(parent), window_(window), colormap_(colormap), size_(size) {}
    // Gives the child this size, unless it has it already or a side is 0.
    void take_size(WindowSize size);

    void* display_;
    std::uint64_t parent_;
    unsigned long window_;
    unsigned long colormap_;  // the child's own, when its visual is not its parent's
    WindowSize size_;  // the child's, as last asked for
    bool host_destroyed_ = false;
};

}  // namespace vantorell
