/*
 * Rasterises the background SVG at the clock box on a worker and hands the result back over a
 * one-shot channel. start_background_render makes the channel, moves the sender and the SVG text
 * into the spawned task, and returns the receiver at once. run_background_render does the drawing
 * and sends at most one message.
 */
#include "renderer/svg/background_render.h"

#include <utility>

#include "svg/rasterize.h"

namespace vantorell::renderer {

void run_background_render(PreparationSender sender, std::string background_svg, PixelSize box) {
    // Checked before rasterising, so a job whose receiver was dropped skips the costly draw.
    if (sender.receiver_gone()) return;
    auto pixmap = svg::rasterize_svg(background_svg, box.width, box.height);
    // A failed rasterisation sends nothing, so the receiver never gets a Background.
    if (!pixmap.ok()) return;
    // A failed send (the job was cancelled) releases the pixmap here.
    (void)std::move(sender).send(
        PreparationMessage{PreparationMessage::Background{std::move(*pixmap)}});
}

PreparationReceiver start_background_render(WorkerSpawner& spawner, std::string background_svg,
                                            PixelSize box) {
    auto [sender, receiver] = make_one_shot<PreparationMessage>();
    spawner.spawn("full size background",
                  [sender = std::move(sender), svg = std::move(background_svg), box]() mutable {
                      run_background_render(std::move(sender), std::move(svg), box);
                  });
    return std::move(receiver);
}

}  // namespace vantorell::renderer
