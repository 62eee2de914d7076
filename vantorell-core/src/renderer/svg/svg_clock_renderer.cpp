#include "renderer/svg/svg_clock_renderer.h"

#include "renderer/svg/face_text.h"
#include "renderer/svg/pending_svg_renderer.h"
#include "renderer/svg/setup_svg_renderer.h"

namespace vantorell::renderer {

struct SvgClockRenderer::State {};

CreateResult<PendingSvgRenderer> SvgClockRenderer::create(const ClockSource& source,
                                                          std::shared_ptr<ClockWindow> window,
                                                          const SettingsMap& settings) {
    if (auto refused = unsupported_format(source.format())) return std::move(*refused);
    auto text = load_face_text(source);
    if (!text.ok()) return std::move(text).take_error();
    return setup_svg_renderer(std::move(*text), std::move(window), settings);
}

SvgClockRenderer::SvgClockRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
SvgClockRenderer::~SvgClockRenderer() = default;

void SvgClockRenderer::render(const ClockTime&) {}
void SvgClockRenderer::resize(std::uint32_t, std::uint32_t) {}
std::optional<std::chrono::steady_clock::time_point> SvgClockRenderer::next_redraw() const {
    return std::nullopt;
}

}  // namespace vantorell::renderer
