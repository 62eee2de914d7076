/*
 * Runs a restyle off the main thread. start_restyle opens a one-shot channel, moves the styled
 * look and the GPU handles into a job, and returns the receiver at once. run_restyle then sizes
 * the clock box, rasterises the background and builds the element renderers, and sends either one
 * Restyled or the error. Before each costly step it checks whether the receiver is gone and, if
 * so, returns without sending.
 */
#include "renderer/svg/restyle.h"

#include "svg/rasterize.h"

namespace vantorell::renderer {

void run_restyle(StyledClock styled, gpu::Device device, gpu::Queue queue,
                 std::shared_ptr<const ClockPipelines> pipelines, std::uint32_t width,
                 std::uint32_t height, RestyleSender sender) {
    // The box is computed once from the window size and the look's size, and both the background
    // raster and the renderer layout use it.
    const PixelSize box = clock_box(width, height, styled.size);

    if (sender.receiver_gone()) return;
    const std::optional<PixelSize> content = background_content_size(styled.background_svg, box);
    // A background without a content size ends the job silently: the sender goes out of scope
    // without sending anything.
    if (!content) return;

    if (sender.receiver_gone()) return;
    auto background = svg::rasterize_svg(styled.background_svg, box.width, box.height);
    if (!background.ok()) {
        std::move(sender).send(std::move(background).take_error());
        return;
    }

    if (sender.receiver_gone()) return;
    auto renderers = create_element_renderers(
        device, queue, pipelines, styled.svg, std::move(styled.elements), width, height, box,
        *content, styled.hidden_ids, [&] { return sender.receiver_gone(); });
    if (!renderers.ok()) {
        std::move(sender).send(std::move(renderers).take_error());
        return;
    }
    // styled.elements has already been moved into the renderers, so it does not appear here. fade
    // and size are plain values and are copied.
    std::move(sender).send(Restyled{
        .svg = std::move(styled.svg),
        .background_svg = std::move(styled.background_svg),
        .background = std::move(background).value(),
        .renderers = std::move(renderers->renderers),
        .fade = styled.fade,
        .content_size = *content,
        .size = styled.size,
        .hidden_ids = std::move(styled.hidden_ids),
        .hand_boxes = std::move(renderers->hand_boxes),
    });
}

RestyleReceiver start_restyle(WorkerSpawner& spawner, StyledClock styled, gpu::Device device,
                              gpu::Queue queue, std::shared_ptr<const ClockPipelines> pipelines,
                              std::uint32_t width, std::uint32_t height) {
    // The sender moves into the job, so the job owns the only sending end; the caller keeps just
    // the receiver.
    auto [sender, receiver] = make_one_shot<RestyleResult>();
    spawner.spawn("restyle", [sender = std::move(sender), styled = std::move(styled),
                              device = std::move(device), queue = std::move(queue),
                              pipelines = std::move(pipelines), width, height]() mutable {
        run_restyle(std::move(styled), std::move(device), std::move(queue), std::move(pipelines),
                    width, height, std::move(sender));
    });
    return std::move(receiver);
}

}  // namespace vantorell::renderer
