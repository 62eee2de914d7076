#include "view_services.h"

#include <ctime>

#include "local_clock_time.h"

namespace vantorell {

ViewServices ViewServices::system() {
    ViewServices services;
    services.create_clock_renderer = [](const ClockSource&, const std::shared_ptr<ClockWindow>&,
                                        const SettingsMap&)
        -> renderer::CreateResult<std::unique_ptr<PendingClockRenderer>> {
        return renderer::CreateError::fatal("The GPU clock renderer is not part of this build yet");
    };
    services.create_message_renderer =
        [](const std::shared_ptr<ClockWindow>&) -> renderer::CreateResult<std::unique_ptr<ClockRenderer>> {
        return renderer::CreateError::fatal("The message screen is not part of this build yet");
    };
    services.now = [] { return std::chrono::steady_clock::now(); };
    services.wall_clock_ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    services.local_time = [] { return local_clock_time(); };
    return services;
}

}  // namespace vantorell
