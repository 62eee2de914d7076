#pragma once

// Inside the log area only: the captures that the process-wide dispatch feeds.

namespace vantorell::log {

class LogCapture;

void attach_capture(LogCapture* capture);
void detach_capture(LogCapture* capture);

}  // namespace vantorell::log
