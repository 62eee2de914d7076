#include "renderer/svg/setup_svg_renderer.h"

#include "log/log.h"
#include "metadata/metadata_parser.h"
#include "renderer/svg/face_metadata.h"
#include "timing.h"

namespace vantorell::renderer {

namespace {
constexpr std::string_view kTarget = "vantorell_core::renderer::svg::renderer";
}

CreateResult<PendingSvgRenderer> setup_svg_renderer(std::string svg,
                                                    std::shared_ptr<ClockWindow> window,
                                                    const SettingsMap& settings) {
    log::debug(kTarget, "Using SVG content: {} bytes", svg.size());
    PhaseTimer timer = PhaseTimer::create("Startup");
    log::debug(kTarget, "Parsing metadata...");
    auto metadata = parse_metadata(svg, settings);
    if (!metadata.ok()) return CreateError::fatal(metadata.error());
    const WGPUColor clear_color = clear_color_of(*metadata);
    log_clock_elements(*metadata);
    (void)clear_color;
    timer.step("metadata parse");
    (void)window;
    return CreateError::fatal("The GPU clock is not built yet");
}

}  // namespace vantorell::renderer
