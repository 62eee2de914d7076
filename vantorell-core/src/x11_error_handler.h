#pragma once

// The program's X error handler while its event loop lives. Xlib's default handler (which
// SDL's own handler passes errors on to) ends the process on errors such as BadWindow,
// which a preview sees whenever its host's window goes away first. Scoped traps set
// their own handler inside and hand back to this one.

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
};

}  // namespace vantorell
