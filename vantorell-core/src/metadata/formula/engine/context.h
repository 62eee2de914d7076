#pragma once

// What the program gives the engine for one evaluation: its variables and its functions.

#include <optional>
#include <span>
#include <string_view>

#include "metadata/formula/engine/engine_error.h"

namespace vantorell::expr {

// Read-only: the engine never writes variables into it.
class Context {
public:
    virtual ~Context() = default;
    // The variable's value, or none when the identifier is not known.
    virtual std::optional<Value> get_value(std::string_view identifier) const = 0;
    // The same, for the identifier at that index of the tree being evaluated, written into
    // `out`; false when the identifier is not known. Contexts that resolved the tree's
    // identifiers ahead of evaluation answer without comparing texts.
    virtual bool get_value_at(std::size_t identifier_index, std::string_view identifier,
                              Value& out) const {
        (void)identifier_index;
        std::optional<Value> value = get_value(identifier);
        if (!value) return false;
        out = std::move(*value);
        return true;
    }
    // The result of a call, or none when the context does not know the function (the
    // unknown-function answer), which lets the engine try its built-ins.
    virtual std::optional<Fallible<Value>> call_function(std::string_view identifier,
                                                         const Value& argument) const = 0;
    // The same call when the argument is a tuple of these items, asked without building the
    // tuple first; contexts whose functions take tuples answer here without copying.
    virtual std::optional<Fallible<Value>> call_function_on_items(
        std::string_view identifier, std::span<const Value> items) const {
        return call_function(identifier, Value::tuple(Tuple(items.begin(), items.end())));
    }
};

}  // namespace vantorell::expr
