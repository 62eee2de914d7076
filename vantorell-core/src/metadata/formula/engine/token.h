#pragma once

// Tokens of the expression language and the tokeniser.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/formula/engine/engine_error.h"

namespace vantorell::expr {

enum class TokenKind : std::uint8_t {
    Plus, Minus, Star, Slash, Percent, Hat,
    Eq, Neq, Gt, Lt, Geq, Leq,
    And, Or, Not,
    LBrace, RBrace,
    Assign, PlusAssign, MinusAssign, StarAssign, SlashAssign, PercentAssign, HatAssign,
    AndAssign, OrAssign,
    Comma, Semicolon,
    Identifier, Float, Int, Boolean, String,
};

struct Token {
    TokenKind kind;
    std::string text;  // Identifier and String
    double float_value = 0;
    std::int64_t int_value = 0;
    bool bool_value = false;

    bool is_assignment() const;
    // An identifier or a value.
    bool is_literal() const;
    // Something that can stand on the right of a function name ("(" or a literal).
    bool is_leftsided_value() const;
    // Something after which "-" subtracts (a literal or ")").
    bool is_rightsided_value() const;
};

Fallible<std::vector<Token>> tokenize(std::string_view text);

// Literal classification, exposed for tests: an integer ("0x", "0b", "0o" prefixes), else a
// float, else nothing.
std::optional<std::int64_t> parse_int_literal(std::string_view literal);
std::optional<double> parse_float_literal(std::string_view literal);

}  // namespace vantorell::expr
