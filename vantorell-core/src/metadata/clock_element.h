#pragma once

// The moving parts of a clock face: which group moves, and how.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "metadata/fade_duration.h"
#include "metadata/formula/formula.h"

namespace vantorell {

// A point in drawing units: the parsed SVG's canvas, viewBox already mapped.
struct DrawingPoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const DrawingPoint&, const DrawingPoint&) = default;
};

// The glyph set of a sprite: glyph groups named prefix_0 to prefix_9, drawn at a marker.
struct GlyphPlacement {
    std::string prefix;
    std::string marker;
    std::optional<DrawingPoint> position;  // the marker's centre, filled in by the marker phase
    std::optional<FadeDuration> fade;
};

struct ElementTransform {
    struct Rotate {
        ValueExpression angle_expr;  // degrees
        std::optional<DrawingPoint> center;
        std::optional<std::string> pivot;  // id of the marker whose centre is the turning point
    };
    struct Text {
        ValueExpression value_expr;  // the number shown
    };
    struct Sprite {
        ValueExpression value_expr;  // the frame or glyph shown
        std::optional<GlyphPlacement> glyphs;
    };

    std::variant<Rotate, Text, Sprite> value;

    const Rotate* rotate() const { return std::get_if<Rotate>(&value); }
    const Text* text() const { return std::get_if<Text>(&value); }
    const Sprite* sprite() const { return std::get_if<Sprite>(&value); }
    Rotate* rotate() { return std::get_if<Rotate>(&value); }
    Sprite* sprite() { return std::get_if<Sprite>(&value); }
};

struct ClockElement {
    std::string id;  // the group in the SVG
    ElementTransform transform;
};

// One-line debug texts, as the renderer's start-up log writes them:
// Rotate { angle_expr: ValueExpression("..."), center: Some((180.0, 180.0)), pivot: None }
std::string debug_string(const ElementTransform& transform);
std::string debug_string(const GlyphPlacement& placement);
std::string debug_string(const DrawingPoint& point);

// Copies share the compiled formulas, so copying never compiles.
std::vector<ClockElement> clone_clock_elements(const std::vector<ClockElement>& elements);

}  // namespace vantorell
