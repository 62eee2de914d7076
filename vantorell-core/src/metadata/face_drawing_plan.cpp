#include "metadata/face_drawing_plan.h"

#include <fmt/format.h>

#include "assets/brimcove_svg.h"
#include "svg/render_tree.h"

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
        // Every worker parses the face again and cannot go on without it: a face the SVG
        // library cannot read (no size it can give, no <svg> root) is refused here, once the
        // trial has shown that parsing it cannot end the process.
        auto parsed = svg::parse_svg_without_fonts(svg);
        if (!parsed.ok()) return make_error(fmt::format("Failed to load SVG: {}", parsed.error()));
        return {};
    };
}

}  // namespace vantorell
