#include "clock_source.h"

#include <utility>

#include "log/log.h"

namespace vantorell {

namespace {
constexpr std::string_view kTarget = "vantorell_core::view";
}

Result<ClockSource> ClockSource::from_path(std::string path) {
    auto format = ViewFormat::from_path(path);
    if (!format.ok()) return std::move(format).take_error();
    log::info(kTarget, "Detected format: {}", format->name());
    // The path goes in after construction: moving it into a temporary source makes GCC 12
    // warn falsely (-Wfree-nonheap-object) where that temporary is destroyed.
    Result<ClockSource> source = ClockSource(Path{}, *format);
    std::get<Path>(source->kind_).path = std::move(path);
    return source;
}

ClockSource ClockSource::from_bytes(std::vector<std::uint8_t> bytes) {
    const ViewFormat format = ViewFormat::Svg;
    log::info(kTarget, "Detected format: {}", format.name());
    return ClockSource(Bytes{std::move(bytes)}, format);
}

}  // namespace vantorell
