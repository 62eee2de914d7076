#pragma once

// The failures of the expression engine, each with the data its message shows.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "metadata/formula/engine/value.h"

namespace vantorell::expr {

enum class ErrorKind : std::uint8_t {
    WrongOperatorArgumentAmount,  // counts: expected, actual
    WrongFunctionArgumentAmount,  // counts: minimum, maximum, actual
    VariableIdentifierNotFound,   // text: identifier
    FunctionIdentifierNotFound,   // text: identifier
    UnmatchedLBrace,
    UnmatchedRBrace,
    UnmatchedDoubleQuote,
    MissingOperatorOutsideOfBrace,
    UnmatchedPartialToken,  // text: the partial token; second: what follows, when anything does
    IllegalEscapeSequence,  // text: the backslash and what follows it
    AppendedToLeafNode,
    PrecedenceViolation,
    NestingTooDeep,
    AdditionError,        // values: the operands
    SubtractionError,     // values: the operands
    NegationError,        // values: the operand
    MultiplicationError,  // values: the operands
    DivisionError,        // values: the operands
    ModulationError,      // values: the operands
    ContextNotMutable,
    OutOfBoundsAccess,
    ExpectedKind,       // text: what was expected ("a number"); values: the value given
    ExpectedOneOf,      // text: the accepted kinds; values: the value given
    WrongTypeCombination,  // text: the operator; values: the operands
    CustomMessage,      // text: the message
};

// The deepest nesting of parentheses, or of operators waiting for their right operand, that a
// formula may have; deeper input fails instead of using unbounded time or stack.
inline constexpr std::size_t MAX_NESTING = 1000;

struct EngineError {
    ErrorKind kind;
    std::string text;
    std::string second;
    std::vector<Value> values;
    std::vector<std::size_t> counts;

    static EngineError simple(ErrorKind kind) { return EngineError{kind, {}, {}, {}, {}}; }
    static EngineError with_text(ErrorKind kind, std::string text) {
        return EngineError{kind, std::move(text), {}, {}, {}};
    }
    static EngineError with_values(ErrorKind kind, std::vector<Value> values,
                                   std::string text = {}) {
        return EngineError{kind, std::move(text), {}, std::move(values), {}};
    }
    static EngineError with_counts(ErrorKind kind, std::vector<std::size_t> counts) {
        return EngineError{kind, {}, {}, {}, std::move(counts)};
    }
    static EngineError expected(std::string what, const Value& given) {
        return with_values(ErrorKind::ExpectedKind, {given}, std::move(what));
    }
    static EngineError custom(std::string message) {
        return with_text(ErrorKind::CustomMessage, std::move(message));
    }
};

// The message text of an error.
std::string error_text(const EngineError& error);

// A value of T or an engine error.
template <class T>
class [[nodiscard]] Fallible {
public:
    Fallible(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Fallible(EngineError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    T& operator*() { return *std::get_if<0>(&state_); }
    const T& operator*() const { return *std::get_if<0>(&state_); }
    T* operator->() { return std::get_if<0>(&state_); }
    const T* operator->() const { return std::get_if<0>(&state_); }
    const EngineError& error() const { return *std::get_if<1>(&state_); }
    EngineError take_error() && { return std::move(*std::get_if<1>(&state_)); }

private:
    std::variant<T, EngineError> state_;
};

}  // namespace vantorell::expr
