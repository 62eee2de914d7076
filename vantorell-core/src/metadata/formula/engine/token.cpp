/*
 * Turns formula text into a vector of tokens, or into the first error found. tokenize builds a
 * Tokenizer that walks one byte position over the text. Each step skips white space or a comment,
 * or hands off to the string, operator or literal reader; these push tokens and move the position
 * on. A literal is the longest run of characters that are neither quotes, operator characters nor
 * white space. It is tried as an integer, then a float, then true or false, and otherwise becomes
 * an identifier.
 */
#include "metadata/formula/engine/token.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "unicode/utf8_decode.h"
#include "unicode/white_space.h"

namespace vantorell::expr {

// True for "=" and for each compound form including "&&=" and "||="; "==" is Eq and so gives
// false.
bool Token::is_assignment() const {
    switch (kind) {
        case TokenKind::Assign:
        case TokenKind::PlusAssign:
        case TokenKind::MinusAssign:
        case TokenKind::StarAssign:
        case TokenKind::SlashAssign:
        case TokenKind::PercentAssign:
        case TokenKind::HatAssign:
        case TokenKind::AndAssign:
        case TokenKind::OrAssign:
            return true;
        default:
            return false;
    }
}

// Identifiers count as literals here, beside the four value kinds.
bool Token::is_literal() const {
    switch (kind) {
        case TokenKind::Identifier:
        case TokenKind::Float:
        case TokenKind::Int:
        case TokenKind::Boolean:
        case TokenKind::String:
            return true;
        default:
            return false;
    }
}

bool Token::is_leftsided_value() const { return kind == TokenKind::LBrace || is_literal(); }

bool Token::is_rightsided_value() const { return kind == TokenKind::RBrace || is_literal(); }

namespace {

// '.' is not listed, so "1.5" stays one literal; any character not listed, not '"' and not white
// space belongs to a literal.
bool is_operator_char(char c) {
    switch (c) {
        case '!': case '%': case '&': case '(': case ')': case '*': case '+': case ',':
        case '-': case '/': case ';': case '<': case '=': case '>': case '^': case '|':
            return true;
        default:
            return false;
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Letters give 10 to 35 in either case; any other character gives 99, which is above every base
// used, so parse_radix rejects it.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Accumulates left to right and gives nothing for an empty digit string, a digit not below the
// base, or a value past INT64_MAX; in base 10, "9223372036854775807" is accepted and
// "9223372036854775808" is not. No sign is read.
std::optional<std::int64_t> parse_radix(std::string_view digits, int base) {
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        const int d = digit_value(c);
        if (d >= base) return std::nullopt;
        // Checked before multiplying so nothing overflows: value*base+d stays within max exactly
        // when value <= (max-d)/base under integer division.
        if (value > (std::numeric_limits<std::int64_t>::max() - d) / base) return std::nullopt;
        value = value * base + d;
    }
    return value;
}

// Only `a` is lowered, so `b` must already be lowercase ASCII; "INF" matches "inf", but "inf"
// would not match "INF".
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// Digits with an optional point (at least one digit on either side) and an optional
// exponent with an optional sign.
bool is_decimal_float(std::string_view s) {
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    }
    // Rejects "." and "e5", which have no mantissa digits, but accepts ".5" and "5.".
    if (mantissa_digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exponent_digits;
        // A trailing "e" or "e+" with no digits fails, which leaves "1e" for literal() to rejoin
        // with a signed exponent.
        if (exponent_digits == 0) return false;
    }
    // Anything left over, such as "1.5x" or a second point, fails.
    return i == s.size();
}

// The decimal exponent of the leading significant digit, to tell overflow from underflow.
double magnitude_exponent(std::string_view s) {
    // Returns r with the value in [10^(r-1), 10^r). For "1e400": exponent 400, first nonzero digit
    // at index 0 of a one-digit integer part, so 400 + 1 = 401. For "0.001e-400": point at 1,
    // first nonzero at 4, so the position is -(4-1-1) = -2 and the result is -402.
    double exponent = 0;
    const std::size_t e = s.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::string_view digits = s.substr(e + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        // The exponent is summed in a double so that a very long exponent cannot overflow an
        // integer; the input has passed is_decimal_float, so only digits remain here.
        for (char c : digits) exponent = exponent * 10 + (c - '0');
        if (negative) exponent = -exponent;
    }
    const std::string_view mantissa = s.substr(0, e);
    const std::size_t point = mantissa.find('.');
    const std::size_t integer_digits = point == std::string_view::npos ? mantissa.size() : point;
    const std::size_t first = mantissa.find_first_of("123456789");
    // An all-zero mantissa counts as underflow.
    if (first == std::string_view::npos) return -std::numeric_limits<double>::infinity();
    const double position = first < integer_digits
                                ? static_cast<double>(integer_digits - first)
                                : -static_cast<double>(first - integer_digits - 1);
    return exponent + position;
}

}  // namespace

// The prefixes are lowercase only, so "0X1F" falls to base 10 and fails there; a bare "0x" leaves
// an empty digit string and also gives nothing.
std::optional<std::int64_t> parse_int_literal(std::string_view literal) {
    if (literal.starts_with("0x")) return parse_radix(literal.substr(2), 16);
    if (literal.starts_with("0b")) return parse_radix(literal.substr(2), 2);
    if (literal.starts_with("0o")) return parse_radix(literal.substr(2), 8);
    return parse_radix(literal, 10);
}

// Reads an optional sign, then "inf", "infinity" or "nan" in any case, or a decimal accepted by
// is_decimal_float. The sign is stripped first because from_chars does not take a leading '+'.
std::optional<double> parse_float_literal(std::string_view literal) {
    std::string_view s = literal;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    if (iequals(s, "inf") || iequals(s, "infinity")) {
        return sign * std::numeric_limits<double>::infinity();
    }
    // copysign puts the sign bit on the NaN, so "-nan" gives a negative NaN.
    if (iequals(s, "nan")) return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    if (!is_decimal_float(s)) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value,
                                           std::chars_format::general);
    // Out of range means the exponent is past what a double holds. "1e400" becomes infinity and
    // "1e-400" becomes 0.0, chosen by the sign of magnitude_exponent.
    if (ec == std::errc::result_out_of_range) {
        value = magnitude_exponent(s) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    // With a leading '-', an underflow gives -0.0.
    return sign * value;
}

namespace {

// A malformed byte stands for itself: a character of one byte that is no white space.
std::size_t character_length(std::string_view text, std::size_t pos) {
    const unicode::Utf8Step step = unicode::decode_utf8(text.substr(pos));
    return step.valid() ? step.length : 1;
}

// A malformed byte is never white space.
bool is_white_space_at(std::string_view text, std::size_t pos) {
    const unicode::Utf8Step step = unicode::decode_utf8(text.substr(pos));
    return step.valid() && unicode::is_white_space(step.code_point);
}

// Holds the text, a byte position into it and the tokens so far. run() moves tokens_ out, so each
// object serves one run.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    Fallible<std::vector<Token>> run() {
        // Each successful step moves pos_ forward by at least one byte, and that is what ends this
        // loop.
        while (pos_ < text_.size()) {
            if (auto failure = step()) return std::move(*failure);
        }
        return std::move(tokens_);
    }

private:
    // Past the end this gives '\0', so lookahead at the end never matches '=', '*', '/' or a
    // repeated '&' or '|'.
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    bool has(std::size_t ahead) const { return pos_ + ahead < text_.size(); }

    // Indexes text_ directly, so pos must lie inside the text.
    bool is_literal_char_at(std::size_t pos) const {
        const char c = text_[pos];
        return c != '"' && !is_operator_char(c) && !is_white_space_at(text_, pos);
    }

    // Advances by whole UTF-8 characters, so a multibyte character inside a word is never split.
    // It returns pos unchanged when the character there is not a literal character.
    std::size_t literal_end(std::size_t pos) const {
        while (pos < text_.size() && is_literal_char_at(pos)) {
            pos += character_length(text_, pos);
        }
        return pos;
    }

    // Used for operator tokens, which carry no text or value.
    void push(TokenKind kind) { tokens_.push_back(Token{kind, {}, 0, 0, false}); }

    // Returns an error, or nothing when the step succeeded.
    std::optional<EngineError> step() {
        const char c = peek();
        // White space is tested on the decoded character, so a multibyte white-space character
        // separates tokens just as an ASCII space does.
        if (is_white_space_at(text_, pos_)) {
            pos_ += character_length(text_, pos_);
            return std::nullopt;
        }
        if (c == '"') return string_literal();
        if (c == '/' && peek(1) == '*') {
            const std::size_t close = text_.find("*/", pos_ + 2);
            if (close == std::string_view::npos) {
                return EngineError::custom("unmatched inline comment");
            }
            pos_ = close + 2;
            return std::nullopt;
        }
        if (c == '/' && peek(1) == '/') {
            const std::size_t line_end = text_.find('\n', pos_ + 2);
            // A line comment runs to the newline, which it consumes, or to the end of the text.
            pos_ = line_end == std::string_view::npos ? text_.size() : line_end + 1;
            return std::nullopt;
        }
        if (is_operator_char(c)) return operator_token(c);
        // Any character that reaches here is a literal character, so literal() consumes at least
        // one.
        literal();
        return std::nullopt;
    }

    // Brackets, commas and semicolons are always one byte. The arithmetic and comparison
    // characters take a following '=' into a two-byte token.
    std::optional<EngineError> operator_token(char c) {
        const bool eq_next = peek(1) == '=';
        auto one_or_assign = [&](TokenKind single, TokenKind with_eq) {
            push(eq_next ? with_eq : single);
            pos_ += eq_next ? 2 : 1;
        };
        switch (c) {
            case '(': push(TokenKind::LBrace); ++pos_; break;
            case ')': push(TokenKind::RBrace); ++pos_; break;
            case ',': push(TokenKind::Comma); ++pos_; break;
            case ';': push(TokenKind::Semicolon); ++pos_; break;
            case '+': one_or_assign(TokenKind::Plus, TokenKind::PlusAssign); break;
            case '-': one_or_assign(TokenKind::Minus, TokenKind::MinusAssign); break;
            case '*': one_or_assign(TokenKind::Star, TokenKind::StarAssign); break;
            case '/': one_or_assign(TokenKind::Slash, TokenKind::SlashAssign); break;
            case '%': one_or_assign(TokenKind::Percent, TokenKind::PercentAssign); break;
            case '^': one_or_assign(TokenKind::Hat, TokenKind::HatAssign); break;
            // Here the '=' pairing gives "==" as Eq, not as an assignment; "!=", ">=" and "<="
            // pair the same way.
            case '=': one_or_assign(TokenKind::Assign, TokenKind::Eq); break;
            case '!': one_or_assign(TokenKind::Not, TokenKind::Neq); break;
            case '>': one_or_assign(TokenKind::Gt, TokenKind::Geq); break;
            case '<': one_or_assign(TokenKind::Lt, TokenKind::Leq); break;
            case '&':
            case '|': {
                // A single '&' or '|' is an error. "&&=" takes three bytes as AndAssign, and "&&"
                // takes two.
                if (peek(1) != c) return unmatched_partial(c);
                const bool assign = peek(2) == '=';
                if (c == '&') {
                    push(assign ? TokenKind::AndAssign : TokenKind::And);
                } else {
                    push(assign ? TokenKind::OrAssign : TokenKind::Or);
                }
                pos_ += assign ? 3 : 2;
                break;
            }
            default:
                break;
        }
        return std::nullopt;
    }

    // Names the stray character, and when anything follows, sets the error's second text to what
    // comes next. For "a &b" that is "b"; for "a & b" it is the single space.
    EngineError unmatched_partial(char c) const {
        EngineError error =
            EngineError::with_text(ErrorKind::UnmatchedPartialToken, std::string(1, c));
        const std::size_t next = pos_ + 1;
        if (next < text_.size()) {
            // What follows, as the tokeniser would see it: a whole literal, or one character.
            const std::size_t end = is_literal_char_at(next)
                                        ? literal_end(next)
                                        : next + character_length(text_, next);
            error.second = std::string(text_.substr(next, end - next));
        }
        return error;
    }

    std::optional<EngineError> string_literal() {
        std::string value;
        std::size_t pos = pos_ + 1;
        while (pos < text_.size()) {
            const char c = text_[pos];
            if (c == '"') {
                tokens_.push_back(Token{TokenKind::String, std::move(value), 0, 0, false});
                pos_ = pos + 1;
                return std::nullopt;
            }
            if (c == '\\') {
                if (pos + 1 >= text_.size()) {
                    // The backslash is the last byte of the text.
                    return EngineError::with_text(ErrorKind::IllegalEscapeSequence, "\\");
                }
                const char next = text_[pos + 1];
                if (next != '"' && next != '\\') {
                    // The reported sequence is the backslash plus one whole character, such as \q,
                    // even when that character is multibyte.
                    const std::size_t length = character_length(text_, pos + 1);
                    const std::string sequence = "\\" + std::string(text_.substr(pos + 1, length));
                    return EngineError::with_text(ErrorKind::IllegalEscapeSequence, sequence);
                }
                value += next;
                pos += 2;
                continue;
            }
            value += c;
            ++pos;
        }
        // The text ended before a closing quote.
        return EngineError::simple(ErrorKind::UnmatchedDoubleQuote);
    }

    // The order of tries decides the kind. "10" is an Int, not a Float. "1e5" fails the integer
    // parse at 'e' and becomes a Float. "true" and "false" are tested only after the numbers, and
    // everything else is an Identifier.
    void literal() {
        const std::size_t end = literal_end(pos_);
        const std::string_view word = text_.substr(pos_, end - pos_);
        pos_ = end;
        if (auto i = parse_int_literal(word)) {
            tokens_.push_back(Token{TokenKind::Int, {}, 0, *i, false});
            return;
        }
        if (auto f = parse_float_literal(word)) {
            tokens_.push_back(Token{TokenKind::Float, {}, *f, 0, false});
            return;
        }
        if (word == "true" || word == "false") {
            tokens_.push_back(Token{TokenKind::Boolean, {}, 0, 0, word == "true"});
            return;
        }
        // An exponent with a sign: the sign is an operator character, so "1e-5" arrives as
        // "1e", "-" and "5".
        const char sign = peek();
        // For "2.5e+3", the word "2.5e" fails every parse, '+' is followed by "3", and "2.5e+3"
        // parses to 2500. For "x-5", the joined "x-5" fails, so "x" becomes an identifier and '-'
        // is tokenised next. has(1) keeps is_literal_char_at inside the text.
        if ((sign == '-' || sign == '+') && has(1) && is_literal_char_at(pos_ + 1)) {
            const std::size_t exponent_end = literal_end(pos_ + 1);
            const std::string joined =
                std::string(word) + std::string(text_.substr(pos_, exponent_end - pos_));
            if (auto f = parse_float_literal(joined)) {
                tokens_.push_back(Token{TokenKind::Float, {}, *f, 0, false});
                // pos_ moves past the exponent only when the joined text parses.
                pos_ = exponent_end;
                return;
            }
        }
        tokens_.push_back(Token{TokenKind::Identifier, std::string(word), 0, 0, false});
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<Token> tokens_;
};

}  // namespace

Fallible<std::vector<Token>> tokenize(std::string_view text) { return Tokenizer(text).run(); }

}  // namespace vantorell::expr
