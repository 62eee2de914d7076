/*
 * Builds the SVG renderer in three stages on the calling thread. first_look parses metadata and
 * evaluates the style before any GPU object exists. set_up_gpu then provides the device, surface
 * and pipelines. start_pending_renderer draws a loading frame, starts the start-up worker and
 * packs everything into a PendingSvgRenderer. Each stage returns early on failure, so a face that
 * does not parse never reaches the GPU set-up.
 */
#include "renderer/svg/setup_svg_renderer.h"

#include "local_clock_time.h"
#include "log/log.h"
#include "metadata/face_drawing_plan.h"
#include "metadata/metadata_parser.h"
#include "renderer/gpu_setup.h"
#include "renderer/svg/face_metadata.h"
#include "renderer/svg/pending_svg_state.h"
#include "renderer/svg/startup_preparation.h"

namespace vantorell::renderer {

namespace {
constexpr std::string_view kTarget = "vantorell_core::renderer::svg::renderer";
}

CreateResult<FirstLook> first_look(std::string svg, const SettingsMap& settings,
                                   const ClockTime& now) {
    log::debug(kTarget, "Using SVG content: {} bytes", svg.size());
    PhaseTimer timer = PhaseTimer::create("Startup");
    log::debug(kTarget, "Parsing metadata...");
    // face_drawing_check reads svg here, before svg is moved into the StyleState below.
    auto metadata = parse_metadata(svg, settings, face_drawing_check(svg));
    if (!metadata.ok()) return CreateError::fatal(metadata.error());
    // The clear colour is read while the metadata is still in place; it is moved into the
    // StyleState next.
    const WGPUColor clear_color = clear_color_of(*metadata);
    log_clock_elements(*metadata);

    StyleState style(std::move(svg), std::move(*metadata));
    // The result carries an optional look: an error becomes Fatal, and an empty optional is
    // rejected just below.
    auto evaluated = style.evaluate(now);
    if (!evaluated.ok()) return CreateError::fatal(evaluated.error());
    // A first evaluation has nothing to compare with: it always gives a look.
    if (!evaluated->has_value())
        return CreateError::fatal("The first style evaluation gave no look");
    StyledClock styled = std::move(**evaluated);
    timer.step("metadata parse");
    return FirstLook{timer, clear_color, std::move(style), std::move(styled)};
}

PendingSvgRenderer start_pending_renderer(FirstLook look, GpuObjects gpu,
                                          RendererServices services) {
    // Width and height are read before gpu.config is moved into the state, and the indicator, the
    // worker and the state all reuse them.
    const std::uint32_t width = gpu.config.width;
    const std::uint32_t height = gpu.config.height;
    LoadingIndicator loading(width, height, gpu.device, gpu.queue, gpu.surface, gpu.pipelines,
                             services.clock);
    // This frame is drawn before the worker starts, so the window shows the indicator while
    // preparation runs.
    loading.draw_frame();

    StyledClock& styled = look.styled;
    // Only elements is moved, since the state keeps no copy of it. The strings, hidden_ids and GPU
    // handles are lvalues here and are copied, because the state below takes the originals.
    PreparationReceiver receiver =
        start_startup_preparation(*services.spawner, StartupPreparation{
                                                         .background_svg = styled.background_svg,
                                                         .svg = styled.svg,
                                                         .elements = std::move(styled.elements),
                                                         .hidden_ids = styled.hidden_ids,
                                                         .device = gpu.device,
                                                         .queue = gpu.queue,
                                                         .pipelines = gpu.pipelines,
                                                         .window_width = width,
                                                         .window_height = height,
                                                         .size = styled.size,
                                                     });

    // The moves must come after the worker's copies above; if they came first, the worker would
    // get moved-from strings and handles.
    auto state = std::unique_ptr<PendingSvgRenderer::State>(new PendingSvgRenderer::State{
        .instance = std::move(gpu.instance),
        .receiver = std::move(receiver),
        .svg = std::move(styled.svg),
        .background_svg = std::move(styled.background_svg),
        .hidden_ids = std::move(styled.hidden_ids),
        .style = std::move(look.style),
        .config = std::move(gpu.config),
        .timer = look.timer,
        .loading = std::move(loading),
        .services = std::move(services),
        .device = std::move(gpu.device),
        .queue = std::move(gpu.queue),
        .surface = std::move(gpu.surface),
        .pipelines = std::move(gpu.pipelines),
        .clear_color = look.clear_color,
        .width = width,
        .height = height,
        .size = styled.size,
    });
    return PendingSvgRenderer(std::move(state));
}

CreateResult<PendingSvgRenderer> setup_svg_renderer(std::string svg,
                                                    std::shared_ptr<ClockWindow> window,
                                                    const SettingsMap& settings,
                                                    RendererServices services) {
    auto look = first_look(std::move(svg), settings, local_clock_time());
    // Failures pass through unchanged, so the caller receives the same error as first_look or
    // set_up_gpu.
    if (!look.ok()) return std::move(look).take_error();
    auto setup = set_up_gpu(window, look->timer);
    if (!setup.ok()) return std::move(setup).take_error();
    GpuSetup& parts = *setup;
    // The adapter is not needed past the set-up; the instance is kept with the renderer.
    GpuObjects gpu{
        .instance = std::move(parts.instance),
        .device = std::move(parts.device),
        .queue = std::move(parts.queue),
        .surface = std::move(parts.surface),
        .config = std::move(parts.config),
        .pipelines = std::move(parts.pipelines),
    };
    // The look, GPU objects and services are all moved; after this call, the pending renderer owns
    // them.
    return start_pending_renderer(std::move(*look), std::move(gpu), std::move(services));
}

}  // namespace vantorell::renderer
