#pragma once

// One moving part of the clock on the GPU, and what every preparation pass hands it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "clock_time.h"
#include "renderer/svg/element/glyph_set.h"
#include "renderer/svg/pipelines.h"
#include "renderer/webgpu/handle.h"
#include "result.h"
#include "svg/render_tree.h"

namespace vantorell::renderer {

// Read only during a pass, apart from the glyph cache. Built once per preparation pass
// (start-up, re-style, resize) and shared by every renderer prepared in it; the texts and
// the tree it refers to outlive it.
struct PrepareContext {
    gpu::Device device;
    gpu::Queue queue;
    std::shared_ptr<const ClockPipelines> pipelines;
    // The recoloured face of the current look, every moving part still in it.
    std::string_view svg;
    // parse_svg of `svg`, parsed once per pass.
    const svg::RenderTree& tree;
    // Empty at the start of every pass.
    GlyphSetCache glyph_cache{};
    std::uint32_t window_width = 0;
    std::uint32_t window_height = 0;
    // The box the face is fitted into, and the fitted drawing (see clock_box.h).
    std::uint32_t clock_width = 0;
    std::uint32_t clock_height = 0;
    std::uint32_t content_width = 0;
    std::uint32_t content_height = 0;
    // Ids of the parts the current look hides; cut from the text that digit textures draw,
    // so that hidden parts do not come back with them.
    std::vector<std::string> hidden_ids{};
};

// Calling order: prepare once per pass (on a worker or the UI thread), then per frame
// update before the pass is recorded and render inside it (UI thread). A renderer made on
// a worker moves to the UI thread with its GPU objects.
class ElementRenderer {
public:
    virtual ~ElementRenderer() = default;

    // (Re)builds the GPU resources for the context; on failure nothing the renderer draws
    // with is lost.
    virtual Result<void> prepare(const PrepareContext& context) = 0;
    // Evaluates the part's formula for the frame and writes what changed to the GPU.
    virtual void update(const gpu::Queue& queue, const ClockTime& time) = 0;
    // Records the part's draw. The caller has set the shared quad as vertex buffer 0, the
    // index buffer and the pipeline of pipeline_index(). Draws nothing before a successful
    // prepare.
    virtual void render(WGPURenderPassEncoder pass, const ClockTime& time) const = 0;
    // Whether the part changes between regular ticks, so frames must come at the fast pace.
    virtual bool needs_continuous_redraw() const = 0;
    virtual PipelineKind pipeline_index() const = 0;
};

// The indexed draw of every quad part: the six QUAD_INDICES, base vertex 0, one instance.
void draw_quad_indices(WGPURenderPassEncoder pass);

}  // namespace vantorell::renderer
