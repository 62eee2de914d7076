/*
 * Prepares the first look of the clock on a worker thread and sends the result back in one
 * message. start_startup_preparation makes a one-shot channel and spawns a worker that runs
 * run_startup_preparation. The worker fits the background into the clock box, rasterizes a small
 * preview of it, then creates and prepares one renderer per element plus the badge, all from one
 * SVG parse and one shared PrepareContext. Before each costly step it checks whether the receiver
 * has gone and stops if so. Errors go back as Failed, except a background that does not parse,
 * which is only logged.
 */
#include "renderer/svg/startup_preparation.h"

#include <algorithm>
#include <chrono>

#include "log/log.h"
#include "renderer/svg/element/badge_renderer.h"
#include "renderer/svg/element/digit_renderer.h"
#include "renderer/svg/element/glyph_renderer.h"
#include "renderer/svg/element/hand_renderer.h"
#include "renderer/svg/element/sprite_renderer.h"
#include "svg/rasterize.h"
#include "svg/render_tree.h"
#include "timing.h"

namespace vantorell::renderer {
namespace {

constexpr std::string_view TARGET = "vantorell_core::renderer::svg::renderer";
// The error that create_element_renderers gives when the cancelled callback answers true.
constexpr std::string_view CANCELLED = "Preparation cancelled";

}  // namespace

// Example: a 900-pixel side gives 300. A side of 2 divides to 0, and the max raises it to 1 so the
// rasterizer is never asked for a zero-sized image.
std::uint32_t preview_side(std::uint32_t box_side) {
    return std::max(1u, box_side / PREVIEW_DIVISOR);
}

// The checks run in this order, so the first kind that matches wins. A sprite without glyphs, and
// any other transform, falls through to SpriteRenderer.
std::unique_ptr<ElementRenderer> create_element_renderer(ClockElement element) {
    if (element.transform.rotate()) return std::make_unique<HandRenderer>(std::move(element));
    if (element.transform.text()) return std::make_unique<DigitRenderer>(std::move(element));
    const auto* sprite = element.transform.sprite();
    if (sprite != nullptr && sprite->glyphs)
        return std::make_unique<GlyphRenderer>(std::move(element));
    return std::make_unique<SpriteRenderer>(std::move(element));
}

Result<PreparedRenderers> create_element_renderers(
    const gpu::Device& device, const gpu::Queue& queue,
    const std::shared_ptr<const ClockPipelines>& pipelines, const std::string& svg,
    std::vector<ClockElement> elements, std::uint32_t window_width, std::uint32_t window_height,
    PixelSize clock, PixelSize content, const std::vector<std::string>& hidden_ids,
    const std::function<bool()>& cancelled) {
    // An empty function counts as never cancelled.
    const auto is_cancelled = [&] { return cancelled && cancelled(); };
    if (is_cancelled()) return make_error(std::string(CANCELLED));
    // This single parse is shared by every renderer through context.tree. The context refers to
    // *tree, so tree must outlive all the prepare calls below.
    auto tree = svg::parse_svg(svg);
    if (!tree.ok()) return make_error(fmt::format("Failed to parse SVG: {}", tree.error()));

    // glyph_cache starts empty and is the same object for every prepare in the loop, so glyph sets
    // found for one element are reused by later ones.
    PrepareContext context{
        .device = device,
        .queue = queue,
        .pipelines = pipelines,
        .svg = svg,
        .tree = *tree,
        .glyph_cache = {},
        .window_width = window_width,
        .window_height = window_height,
        .clock_width = clock.width,
        .clock_height = clock.height,
        .content_width = content.width,
        .content_height = content.height,
        .hidden_ids = hidden_ids,
    };

    ElementRenderers renderers;
    // The extra slot is for the badge.
    renderers.reserve(elements.size() + 1);
    for (ClockElement& element : elements) {
        if (is_cancelled()) return make_error(std::string(CANCELLED));
        // The id is copied before the element is moved into its renderer, so the log line after
        // prepare can still name it.
        const std::string id = element.id;
        log::debug(TARGET, "  Creating renderer for element '{}'", id);
        const auto started = std::chrono::steady_clock::now();
        std::unique_ptr<ElementRenderer> renderer = create_element_renderer(std::move(element));
        auto prepared = renderer->prepare(context);
        // The first failing element ends the whole call, and renderers already prepared are
        // destroyed with the vector.
        if (!prepared.ok()) return std::move(prepared).take_error();
        renderers.push_back(std::move(renderer));
        log::debug(TARGET, "  Element '{}' prepared in {}", id,
                   duration_text(std::chrono::steady_clock::now() - started));
    }

    if (is_cancelled()) return make_error(std::string(CANCELLED));
    // The badge is always prepared after every element and appended last, which puts it last in
    // drawing order.
    auto badge = std::make_unique<BadgeRenderer>();
    auto prepared = badge->prepare(context);
    if (!prepared.ok()) return std::move(prepared).take_error();
    renderers.push_back(std::move(badge));
    // The boxes are measured from the same tree and the full renderer list, badge included.
    HandBoxes hand_boxes = measure_hand_boxes(*tree, renderers);
    return PreparedRenderers{std::move(renderers), std::move(hand_boxes)};
}

std::optional<PixelSize> background_content_size(std::string_view background_svg, PixelSize box) {
    auto tree = svg::parse_svg(background_svg);
    if (!tree.ok()) {
        log::error(TARGET, "Failed to parse SVG: {}", tree.error());
        return std::nullopt;
    }
    return content_size(tree->width(), tree->height(), box);
}

void run_startup_preparation(PreparationSender sender, StartupPreparation job) {
    // The clock box comes from the window size and the size fraction; the preview and the
    // renderers are both sized from it.
    const PixelSize box = clock_box(job.window_width, job.window_height, job.size);

    if (sender.receiver_gone()) return;
    const std::optional<PixelSize> content = background_content_size(job.background_svg, box);
    // No message is sent here; the reason was already logged by background_content_size.
    if (!content) return;

    if (sender.receiver_gone()) return;
    log::debug(TARGET, "Rendering preview background...");
    // Example: a 900x600 box gives a 300x200 preview.
    auto preview =
        svg::rasterize_svg(job.background_svg, preview_side(box.width), preview_side(box.height));
    if (!preview.ok()) {
        std::move(sender).send(PreparationMessage{PreparationMessage::Failed{preview.error()}});
        return;
    }

    if (sender.receiver_gone()) return;
    log::debug(TARGET, "Creating element renderers...");
    // Cancellation is tied to receiver_gone, so the element loop stops between elements once the
    // main thread drops its receiver. The lambda captures sender by reference, which is fine
    // because it is used only during this call.
    auto renderers = create_element_renderers(
        job.device, job.queue, job.pipelines, job.svg, std::move(job.elements), job.window_width,
        job.window_height, box, *content, job.hidden_ids, [&] { return sender.receiver_gone(); });
    if (!renderers.ok()) {
        std::move(sender).send(PreparationMessage{PreparationMessage::Failed{renderers.error()}});
        return;
    }
    // A refused send (the receiver went meanwhile) releases the message here.
    PreparedRenderers& made = *renderers;
    std::move(sender).send(PreparationMessage{
        PreparationMessage::Prepared{std::move(made.renderers), std::move(preview).value(),
                                     *content, std::move(made.hand_boxes)}});
}

PreparationReceiver start_startup_preparation(WorkerSpawner& spawner,
                                              StartupPreparation preparation) {
    auto [sender, receiver] = make_one_shot<PreparationMessage>();
    // The lambda is mutable so that sender and job can be moved out of its captures; the worker
    // owns both.
    spawner.spawn("startup preparation",
                  [sender = std::move(sender), job = std::move(preparation)]() mutable {
                      run_startup_preparation(std::move(sender), std::move(job));
                  });
    return std::move(receiver);
}

}  // namespace vantorell::renderer
