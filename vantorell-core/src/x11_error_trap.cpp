#include "x11_error_trap.h"

#include <mutex>

#include <fmt/format.h>

#include <X11/Xlib.h>

namespace vantorell {

namespace {

// Xlib's handler is a plain function for the whole process, so what it catches has to
// live outside any object. The mutex keeps two traps from overlapping.
std::mutex trap_mutex;
std::optional<std::string> caught_error;

int record_error(Display* display, XErrorEvent* event) {
    if (!caught_error) {
        char text[256] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        // No exception may go back through Xlib: without its text the error still counts.
        try {
            caught_error =
                fmt::format("{} (X request {})", text, static_cast<int>(event->request_code));
        } catch (...) {
            caught_error.emplace();
        }
    }
    return 0;
}

using Handler = int (*)(Display*, XErrorEvent*);

}  // namespace

X11ErrorTrap::X11ErrorTrap(void* display) : display_(display), previous_handler_(nullptr) {
    trap_mutex.lock();
    caught_error.reset();
    if (display_ != nullptr) XSync(static_cast<Display*>(display_), False);
    previous_handler_ = reinterpret_cast<void*>(XSetErrorHandler(record_error));
}

X11ErrorTrap::~X11ErrorTrap() {
    if (display_ != nullptr) XSync(static_cast<Display*>(display_), False);
    XSetErrorHandler(reinterpret_cast<Handler>(previous_handler_));
    caught_error.reset();
    trap_mutex.unlock();
}

std::optional<std::string> X11ErrorTrap::first_error() {
    if (display_ != nullptr) XSync(static_cast<Display*>(display_), False);
    return caught_error;
}

}  // namespace vantorell
