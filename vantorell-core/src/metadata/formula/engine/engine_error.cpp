/*
 * Turns an EngineError into the English message shown to users. error_text switches on the error
 * kind and builds the text from the error's counts, its text fields and its values. Helpers render
 * two operands around an operator, a single given value, or a value with its kind name. Missing
 * counts read as 0, and missing values become blanks or "()". A case that does not return, such as
 * a type combination lacking two values, ends as "Unknown error".
 */
#include "metadata/formula/engine/engine_error.h"

#include <fmt/format.h>

#include "metadata/formula/formula.h"

namespace vantorell::expr {

namespace {

// With a missing operand the spaces around the operator stay, so one value yields its text
// followed by " + ".
std::string operands_text(const EngineError& error, std::string_view op) {
    std::string out;
    if (!error.values.empty()) append_value_text(out, error.values[0]);
    out += ' ';
    out += op;
    out += ' ';
    if (error.values.size() > 1) append_value_text(out, error.values[1]);
    return out;
}

// "()" stands for an error that carries no value.
std::string given_text(const EngineError& error) {
    return error.values.empty() ? std::string("()") : value_text(error.values[0]);
}

std::string kind_and_value(const Value& value) {
    return fmt::format("{} {}", kind_name(value.kind()), value_text(value));
}

}  // namespace

std::string error_text(const EngineError& error) {
    // A missing count reads as 0 instead of indexing past the vector.
    auto count = [&](std::size_t i) { return i < error.counts.size() ? error.counts[i] : 0; };
    switch (error.kind) {
        // counts[0] is the expected number of arguments and counts[1] the number received.
        case ErrorKind::WrongOperatorArgumentAmount:
            return fmt::format("An operator expected {} arguments, but got {}.", count(0),
                               count(1));
        case ErrorKind::WrongFunctionArgumentAmount:
            // The counts are minimum, maximum and received. Equal bounds use the short form, so
            // {2, 2, 1} reads "expected 2 arguments, but got 1" and {1, 3, 0} reads "expected 1 to
            // 3 arguments, but got 0".
            if (count(0) == count(1)) {
                return fmt::format("A function expected {} arguments, but got {}.", count(0),
                                   count(2));
            }
            return fmt::format("A function expected {} to {} arguments, but got {}.", count(0),
                               count(1), count(2));
        case ErrorKind::VariableIdentifierNotFound:
            return fmt::format("Variable identifier is not bound to anything by context: {}.",
                               quoted_literal(error.text));
        case ErrorKind::FunctionIdentifierNotFound:
            return fmt::format("Function identifier is not bound to anything by context: {}.",
                               quoted_literal(error.text));
        case ErrorKind::UnmatchedLBrace: return "Found an unmatched opening parenthesis '('.";
        case ErrorKind::UnmatchedRBrace: return "Found an unmatched closing parenthesis ')'.";
        case ErrorKind::UnmatchedDoubleQuote: return "Found an unmatched double quote '\"'";
        case ErrorKind::MissingOperatorOutsideOfBrace:
            return "Found an opening parenthesis that is preceded by something that does not take "
                   "any arguments on the right, or found a closing parenthesis that is succeeded "
                   "by something that does not take any arguments on the left.";
        case ErrorKind::UnmatchedPartialToken:
            // An empty `second` means the token lacked its follower; otherwise `second` is the
            // text that followed it.
            if (error.second.empty()) {
                return fmt::format(
                    "Found a partial token '{}' that should be followed by another partial token.",
                    error.text);
            }
            return fmt::format("Found a partial token '{}' that should not be followed by '{}'.",
                               error.text, error.second);
        case ErrorKind::IllegalEscapeSequence:
            return fmt::format("Illegal escape sequence: {}", error.text);
        case ErrorKind::AppendedToLeafNode: return "Tried to append a node to a leaf node.";
        case ErrorKind::PrecedenceViolation:
            return "Tried to append a node to another node with higher precedence.";
        case ErrorKind::NestingTooDeep:
            return fmt::format("Found more than {} nested levels of parentheses or operators.",
                               MAX_NESTING);
        case ErrorKind::AdditionError: return "Error adding " + operands_text(error, "+");
        case ErrorKind::SubtractionError: return "Error subtracting " + operands_text(error, "-");
        // The minus sign is written before the value's text.
        case ErrorKind::NegationError: return "Error negating -" + given_text(error);
        case ErrorKind::MultiplicationError:
            return "Error multiplying " + operands_text(error, "*");
        case ErrorKind::DivisionError: return "Error dividing " + operands_text(error, "/");
        case ErrorKind::ModulationError: return "Error modulating " + operands_text(error, "%");
        case ErrorKind::ContextNotMutable: return "Cannot manipulate context";
        case ErrorKind::OutOfBoundsAccess:
            return "Tried to access a tuple or string at an invalid index";
        case ErrorKind::ExpectedKind:
            return fmt::format("Expected {}, but got {}.", error.text, given_text(error));
        case ErrorKind::ExpectedOneOf:
            return fmt::format("Expected one of {}, but got {}.", error.text, given_text(error));
        case ErrorKind::WrongTypeCombination:
            // Without two values the break leads to "Unknown error" instead of reading past the
            // values.
            if (error.values.size() < 2) break;
            return fmt::format("Cannot apply {} to {} and {}.", error.text,
                               kind_and_value(error.values[0]), kind_and_value(error.values[1]));
        case ErrorKind::CustomMessage: return "Error: " + error.text;
    }
    return "Unknown error";
}

}  // namespace vantorell::expr
