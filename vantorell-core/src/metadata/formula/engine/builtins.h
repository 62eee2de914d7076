#pragma once

// The engine's built-in functions, always available after the context's own.

#include <string_view>

#include "metadata/formula/engine/engine_error.h"

namespace vantorell::expr {

using BuiltinFunction = Fallible<Value> (*)(const Value& argument);

// The built-in function of that name (case-sensitive), or null.
BuiltinFunction find_builtin(std::string_view name);

}  // namespace vantorell::expr
