/*
 * Installs process-wide Xlib error and I/O error handlers for the life of a ProcessXErrorHandler.
 * It keeps the handlers they replace and restores them on destruction, in the reverse order of
 * installation.
 */
#include "x11_error_handler.h"

#include <unistd.h>

#include <X11/Xlib.h>

#include "log/log.h"

namespace vantorell {

namespace {

constexpr std::string_view kTarget = "vantorell_core::app";

int log_and_go_on(Display* display, XErrorEvent* event) {
    // The error text is only looked up when debug logging is on for this target.
    if (log::enabled(log::Level::Debug, kTarget)) {
        char text[256] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        log::debug(kTarget, "X error ignored: {} (X request {})", text,
                   static_cast<int>(event->request_code));
    }
    return 0;
}

[[noreturn]] int end_on_lost_connection(Display*) {
    log::error(kTarget, "The connection to the X server was lost");
    ::_exit(1);
}

using Handler = int (*)(Display*, XErrorEvent*);
using IoHandler = int (*)(Display*);

}  // namespace

ProcessXErrorHandler::ProcessXErrorHandler()
    : previous_(reinterpret_cast<void*>(XSetErrorHandler(log_and_go_on))),
      previous_io_(reinterpret_cast<void*>(XSetIOErrorHandler(end_on_lost_connection))) {}

ProcessXErrorHandler::~ProcessXErrorHandler() {
    XSetIOErrorHandler(reinterpret_cast<IoHandler>(previous_io_));
    XSetErrorHandler(reinterpret_cast<Handler>(previous_));
}

}  // namespace vantorell
