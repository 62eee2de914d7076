#pragma once

// The look of a clock as its style formulas give it: which values drew the look on screen,
// and the new look's SVG texts when those values change.

#include <optional>
#include <string>
#include <vector>

#include "clock_time.h"
#include "metadata/clock_metadata.h"
#include "metadata/fade_duration.h"
#include "metadata/formula/formula.h"
#include "result.h"

namespace vantorell::renderer {

// The clock size fraction when the face has no usable size formula.
inline constexpr float DEFAULT_CLOCK_SIZE = 0.9f;

// A new look, built on the main thread and moved to the restyle worker.
struct StyledClock {
    std::string svg;                     // the recoloured face
    std::string background_svg;          // the same without moving and hidden parts (or all of it)
    std::vector<ClockElement> elements;  // the visible moving parts, in metadata order
    std::optional<FadeDuration> fade;    // none at a first evaluation or without changed fades
    float size = DEFAULT_CLOCK_SIZE;     // clock size fraction
    // Ids the look hides: digit textures are drawn from `svg`, which still holds them.
    std::vector<std::string> hidden_ids;
};

using StyleValues = std::vector<std::optional<FormulaValue>>;

// An error text, no new look (nullopt), or a new look.
using StyleEvaluation = Result<std::optional<StyledClock>>;

class StyleState {
public:
    // `svg` is the face as loaded, metadata included; never recoloured in place.
    StyleState(std::string svg, ClockMetadata metadata);

    // Evaluates the style and size formulas at `time`. The values are stored before the look
    // is built, so a look that fails is not asked for again until a value changes.
    StyleEvaluation evaluate(const ClockTime& time);

    // Makes the next evaluation a first one (a resize cancelled a restyle).
    void clear_last_values() { last_values_.reset(); }

    const std::string& svg() const { return svg_; }
    const ClockMetadata& metadata() const { return metadata_; }
    const std::optional<StyleValues>& last_values() const { return last_values_; }
    float last_size() const { return last_size_; }

private:
    std::string svg_;
    ClockMetadata metadata_;
    // Whether any style or size formula reads the time; worked out once, as the metadata is
    // read-only and the check evaluates every formula.
    bool needs_time_;
    std::optional<StyleValues> last_values_;
    float last_size_ = DEFAULT_CLOCK_SIZE;
};

}  // namespace vantorell::renderer
