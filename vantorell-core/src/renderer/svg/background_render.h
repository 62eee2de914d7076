#pragma once

// The full-size background job: after a preview was shown, the background rasterised at
// the whole clock box on a worker.

#include <string>

#include "renderer/svg/clock_box.h"
#include "renderer/svg/startup_preparation.h"
#include "renderer/svg/worker.h"

namespace vantorell::renderer {

// Sends Background with the face fitted into the box; nothing when it cannot be drawn (the
// preview stays). A cancelled job (receiver gone) sends nothing.
void run_background_render(PreparationSender sender, std::string background_svg, PixelSize box);

// Starts the job through the spawner and gives the receiving end of its channel.
PreparationReceiver start_background_render(WorkerSpawner& spawner, std::string background_svg,
                                            PixelSize box);

}  // namespace vantorell::renderer
