#pragma once

// The program's X error handler while its event loop lives. Xlib's default handler (which
// SDL's own handler passes errors on to) ends the process on errors such as BadWindow,
// which a preview sees whenever its host's window goes away first. Scoped traps set
// their own handler inside and hand back to this one.
//
// A lost connection to the X server is logged and ends the process at once with status 1:
// Xlib's default would write to standard error and call exit, whose static destructors
// and exit handlers run while workers may still be inside the GPU driver.

namespace vantorell {

class ProcessXErrorHandler {
public:
    // Installs the handler for the whole process until destroyed (one at a time).
    ProcessXErrorHandler();
    ~ProcessXErrorHandler();
    ProcessXErrorHandler(const ProcessXErrorHandler&) = delete;
    ProcessXErrorHandler& operator=(const ProcessXErrorHandler&) = delete;

private:
    void* previous_;
    void* previous_io_;
};

}  // namespace vantorell
