#include "metadata/face_drawing_plan.h"

#include <fmt/format.h>

#include "assets/brimcove_svg.h"

namespace vantorell {

svg::FaceDrawingPlan face_drawing_plan(const ClockMetadata& metadata) {
    svg::FaceDrawingPlan plan;
    for (const ClockElement& element : metadata.elements) {
        if (const auto* rotate = element.transform.rotate()) {
            plan.groups.push_back(element.id);
            if (rotate->pivot) plan.markers.push_back(*rotate->pivot);
        } else if (const auto* sprite = element.transform.sprite()) {
            if (sprite->glyphs) {
                plan.markers.push_back(sprite->glyphs->marker);
                plan.glyph_prefixes.push_back(sprite->glyphs->prefix);
            } else {
                plan.frame_bases.push_back(element.id);
            }
        }
    }
    return plan;
}

MetadataCheck face_drawing_check(std::string_view svg) {
    // The face the program carries is drawn by its own tests; the trial (a fork and a whole
    // drawing, a tenth of the start-up) is for faces from outside.
    const std::string_view builtin(reinterpret_cast<const char*>(assets::brimcove_svg.data()),
                                   assets::brimcove_svg.size());
    if (svg == builtin) return {};
    return [svg](const ClockMetadata& metadata) -> Result<void> {
        auto checked = svg::check_face_drawing(svg, face_drawing_plan(metadata));
        if (!checked.ok()) {
            return make_error(fmt::format("Failed to load SVG: {}", checked.error()));
        }
        return {};
    };
}

}  // namespace vantorell
