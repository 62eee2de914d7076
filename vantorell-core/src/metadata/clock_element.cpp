/*
 * Builds the one-line debug texts of the clock model from small per-type formatters. Points, glyph
 * placements and the three transform kinds each format their own fields. Optional fields go
 * through debug_optional and floats through debug_float. A visitor picks the text for whichever
 * transform the variant holds. Cloning the elements is a plain vector copy.
 */
#include "metadata/clock_element.h"

#include <fmt/format.h>

#include "metadata/debug_form.h"

namespace vantorell {

namespace {

std::string debug_text(const std::string& text) { return quoted_literal(text); }

std::string debug_expression(const ValueExpression& expression) { return expression.debug_string(); }

std::string debug_point(const DrawingPoint& point) { return debug_string(point); }

std::string debug_fade(const FadeDuration& fade) { return debug_string(fade); }

std::string debug_placement(const GlyphPlacement& placement) { return debug_string(placement); }

struct TransformDebug {
    // The doubled braces are fmt's escape for literal braces, so the text reads "Rotate {
    // angle_expr: ... }".
    std::string operator()(const ElementTransform::Rotate& r) const {
        return fmt::format("Rotate {{ angle_expr: {}, center: {}, pivot: {} }}",
                           debug_expression(r.angle_expr), debug_optional(r.center, debug_point),
                           debug_optional(r.pivot, debug_text));
    }
    std::string operator()(const ElementTransform::Text& t) const {
        return fmt::format("Text {{ value_expr: {} }}", debug_expression(t.value_expr));
    }
    std::string operator()(const ElementTransform::Sprite& s) const {
        return fmt::format("Sprite {{ value_expr: {}, glyphs: {} }}",
                           debug_expression(s.value_expr), debug_optional(s.glyphs, debug_placement));
    }
};

}  // namespace

std::string debug_string(const DrawingPoint& point) {
    // For x = 180 and y = 180 this gives "(180.0, 180.0)", as debug_float forces a digit after the
    // point.
    return fmt::format("({}, {})", debug_float(point.x), debug_float(point.y));
}

std::string debug_string(const GlyphPlacement& placement) {
    return fmt::format("GlyphPlacement {{ prefix: {}, marker: {}, position: {}, fade: {} }}",
                       debug_text(placement.prefix), debug_text(placement.marker),
                       debug_optional(placement.position, debug_point),
                       debug_optional(placement.fade, debug_fade));
}

std::string debug_string(const ElementTransform& transform) {
    // std::visit calls the TransformDebug overload for the alternative the variant holds, so a new
    // transform kind needs an overload there or this no longer compiles.
    return std::visit(TransformDebug{}, transform.value);
}

std::vector<ClockElement> clone_clock_elements(const std::vector<ClockElement>& elements) {
    return elements;
}

}  // namespace vantorell
