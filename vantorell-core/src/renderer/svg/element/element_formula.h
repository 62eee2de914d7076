#pragma once

// The formula of a moving part, by the transform the part was made with.

#include "metadata/clock_element.h"

namespace vantorell::renderer {

// A copy (sharing the compiled formula) of the angle of a Rotate part or the value of a
// Text or Sprite part.
ValueExpression element_formula(const ClockElement& element);

}  // namespace vantorell::renderer
