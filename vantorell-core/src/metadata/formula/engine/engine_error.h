#pragma once

// The failures of the expression engine, each with the data its message shows.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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
    ExpectedKind,          // text: what was expected ("a number"); values: the value given
    ExpectedOneOf,         // text: the accepted kinds; values: the value given
    WrongTypeCombination,  // text: the operator; values: the operands
    CustomMessage,         // text: the message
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

// A value of T or an engine error; the error is boxed so that the value path stays small.
// T must be default-constructible (it is left empty beside an error).
template <class T>
class [[nodiscard]] Fallible {
public:
    Fallible(T value) : value_(std::move(value)) {}
    Fallible(EngineError error) : error_(std::make_unique<EngineError>(std::move(error))) {}

    bool ok() const { return !error_; }
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    const EngineError& error() const { return *error_; }
    EngineError take_error() && { return std::move(*error_); }

private:
    T value_{};
    std::unique_ptr<EngineError> error_;
};

}  // namespace vantorell::expr
