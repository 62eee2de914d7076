#pragma once

// The set-up proper of the SVG renderer: metadata, first look, GPU, the first loading frame
// and the start-up worker.

#include <memory>
#include <string>

#include "clock_window.h"
#include "renderer/create_error.h"
#include "renderer/svg/pending_svg_renderer.h"
#include "settings/settings_map.h"

namespace vantorell::renderer {

// Runs to completion on the calling thread, blocking while the graphics interface answers.
CreateResult<PendingSvgRenderer> setup_svg_renderer(std::string svg,
                                                    std::shared_ptr<ClockWindow> window,
                                                    const SettingsMap& settings);

}  // namespace vantorell::renderer
