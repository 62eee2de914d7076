/*
 * Gives the four WGSL shaders embedded as byte arrays as string views over those same bytes,
 * without copying them.
 */
#include "renderer/svg/shaders.h"

#include <cstdint>
#include <span>

#include "assets/crossfade_wgsl.h"
#include "assets/dynamic_wgsl.h"
#include "assets/fade_wgsl.h"
#include "assets/static_wgsl.h"

namespace vantorell::renderer {

namespace {
// The view borrows the asset's storage and is valid only as long as that storage is.
std::string_view text_of(std::span<const std::uint8_t> bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
}  // namespace

const std::string_view STATIC_SHADER = text_of(assets::static_wgsl);
const std::string_view DYNAMIC_SHADER = text_of(assets::dynamic_wgsl);
const std::string_view FADE_SHADER = text_of(assets::fade_wgsl);
const std::string_view CROSSFADE_SHADER = text_of(assets::crossfade_wgsl);

}  // namespace vantorell::renderer
