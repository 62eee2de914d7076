#pragma once

// The shared glyph images of one prefix (groups prefix_0 to prefix_9) for one preparation
// pass, and the per-pass cache that lets every renderer of a prefix use one set.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/svg/texture_binding.h"
#include "renderer/webgpu/handle.h"
#include "result.h"
#include "svg/rasterize.h"

namespace vantorell::renderer {

struct GlyphImage {
    svg::Point ink_min;                   // visible pixels' top-left, drawing units
    svg::Point ink_max;                   // visible pixels' bottom-right (exclusive), drawing units
    svg::Point origin;                    // the image's top-left, drawing units
    std::array<std::uint32_t, 2> size{};  // the image in pixels
    TextureBinding texture;
};

// Read-only once built; shared among the renderers of one pass (atomic counts).
struct GlyphSet {
    std::vector<GlyphImage> glyphs;  // index = digit
    // count x count, index from x count + to: the two glyph textures and the fade sampler.
    std::vector<gpu::BindGroup> fade_bind_groups;
    float center_y = 0;  // drawing units: the vertical centre all glyphs share
    svg::Point offset;   // window pixels: where the content rectangle starts
    float scale = 0;     // window pixels per drawing unit
};

// Prefix -> set, behind a lock. prepare receives the context read-only, so the map is
// guarded even though one pass prepares its renderers on one thread.
class GlyphSetCache {
public:
    using Build = std::function<Result<GlyphSet>()>;

    GlyphSetCache() = default;
    GlyphSetCache(const GlyphSetCache&) = delete;
    GlyphSetCache& operator=(const GlyphSetCache&) = delete;

    // The set of the prefix; built with `build` while the lock is held when missing. A
    // failed build is returned unchanged and nothing is cached. Fails with "Glyph set cache
    // is poisoned" once a build has ended by an exception while holding the lock.
    Result<std::shared_ptr<const GlyphSet>> get_or_build(std::string_view prefix,
                                                         const Build& build) const;

    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    mutable bool poisoned_ = false;
    mutable std::map<std::string, std::shared_ptr<const GlyphSet>, std::less<>> sets_;
};

}  // namespace vantorell::renderer
