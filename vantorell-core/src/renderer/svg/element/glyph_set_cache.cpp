/*
 * Keeps one glyph set per prefix behind a mutex. The first request for a prefix runs its build
 * while holding the lock and stores the result, later requests share that same set, and a build
 * that throws poisons the cache for good.
 */
#include "renderer/svg/element/glyph_set.h"

namespace vantorell::renderer {

Result<std::shared_ptr<const GlyphSet>> GlyphSetCache::get_or_build(std::string_view prefix,
                                                                    const Build& build) const {
    const std::lock_guard lock(mutex_);
    if (poisoned_) return make_error("Glyph set cache is poisoned");
    if (const auto found = sets_.find(prefix); found != sets_.end()) return found->second;

    // The exception is rethrown after the flag is set, so this call still fails by exception and
    // every later call gets the poisoned error.
    Result<GlyphSet> built = [&] {
        try {
            return build();
        } catch (...) {
            // Whatever the build left half-made must not be trusted by later renderers.
            poisoned_ = true;
            throw;
        }
    }();
    // A failed build is not stored, so the next request for the prefix builds again.
    if (!built.ok()) return std::move(built).take_error();
    auto set = std::make_shared<const GlyphSet>(std::move(built).value());
    sets_.emplace(std::string(prefix), set);
    return set;
}

std::size_t GlyphSetCache::size() const {
    const std::lock_guard lock(mutex_);
    return sets_.size();
}

}  // namespace vantorell::renderer
