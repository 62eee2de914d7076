/*
 * Picks a part's formula from the alternative held in its transform variant.
 */
#include "renderer/svg/element/element_formula.h"

#include <variant>

namespace vantorell::renderer {

ValueExpression element_formula(const ClockElement& element) {
    return std::visit(
        [](const auto& transform) -> ValueExpression {
            using T = std::decay_t<decltype(transform)>;
            // Rotate carries angle_expr; every other alternative must have value_expr, or this
            // instantiation does not compile.
            if constexpr (std::is_same_v<T, ElementTransform::Rotate>) {
                return transform.angle_expr;
            } else {
                return transform.value_expr;
            }
        },
        element.transform.value);
}

}  // namespace vantorell::renderer
