/*
 * Derives two things renderer creation needs from parsed clock metadata: the surface's clear
 * colour, built from the background's 0–255 channels with full alpha, and log lines that list the
 * animated clock elements and their transforms.
 */
#include "renderer/svg/face_metadata.h"

#include "log/log.h"

namespace vantorell::renderer {

namespace {
constexpr std::string_view kTarget = "vantorell_core::renderer::svg::renderer";
}

WGPUColor clear_color_of(const ClockMetadata& metadata) {
    if (!metadata.background) return WGPUColor{0.0, 0.0, 0.0, 1.0};
    const Rgb& rgb = *metadata.background;
    // Each channel is divided by 255, so r = 128 gives about 0.502; alpha is always 1, so the
    // clear is opaque.
    return WGPUColor{rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0, 1.0};
}

void log_clock_elements(const ClockMetadata& metadata) {
    if (metadata.elements.empty()) {
        log::info(kTarget, "No clock elements found in metadata - rendering as static SVG");
        return;
    }
    log::info(kTarget, "Found {} clock elements in metadata", metadata.elements.size());
    for (const ClockElement& element : metadata.elements) {
        log::debug(kTarget, "  - {}: {}", element.id, debug_string(element.transform));
    }
}

}  // namespace vantorell::renderer
