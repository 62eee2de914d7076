// The expression engine on its own, with the input it receives after translation.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "metadata/formula/engine/evaluate.h"

namespace vantorell::expr {
namespace {

// __hour 12, __minute 37 and an `x` that is true; no functions of its own.
class TestContext final : public Context {
public:
    // Only these three names resolve. Any other identifier, including a malformed literal such as
    // 1e or 0x, ends in the unbound variable error.
    std::optional<Value> get_value(std::string_view identifier) const override {
        if (identifier == "__hour") return Value::integer(12);
        if (identifier == "__minute") return Value::integer(37);
        if (identifier == "x") return Value::boolean(true);
        return std::nullopt;
    }
    // No names are offered here, so only builtins are callable, and foo, Min or __hour fail as
    // unbound functions.
    std::optional<Fallible<Value>> call_function(std::string_view, const Value&) const override {
        return std::nullopt;
    }
};

// "<kind> <text form>" for a value, "error: <text>" for a failure at any step.
std::string run(std::string_view input) {
    // Parse errors are reported before evaluation starts, while operands missing around an
    // operator only fail in evaluate.
    auto tree = parse_expression(input);
    if (!tree.ok()) return "error: " + error_text(tree.error());
    auto value = evaluate(*tree, TestContext());
    if (!value.ok()) return "error: " + error_text(value.error());
    // The kind prefix tells int 3 from float 3, and value_text quotes strings.
    return std::string(kind_name(value->kind())) + " " + value_text(*value);
}

struct Case {
    const char* input;
    const char* expected;
};

// EXPECT rather than ASSERT, so every case runs and each failure names its input.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(run(c.input), c.expected) << "input: " << c.input;
}

// One float operand makes the result float, as in 12 * 30 + 37 * 0.5 = 378.5. Int / truncates
// toward zero (-7 / 2 is -3) and % takes the sign of the dividend (-7 % 3 is -1). ^ always yields
// a float, and float division by zero gives inf or NaN instead of an error.
TEST(EngineEval, IntegerAndFloatArithmetic) {
    check({
        {"__minute / 10", "int 3"},
        {"__minute / 10.0", "float 3.7"},
        {"__hour * 30 + __minute * 0.5", "float 378.5"},
        {"7 / 2", "int 3"},
        {"-7 / 2", "int -3"},
        {"7 % -3", "int 1"},
        {"-7 % 3", "int -1"},
        {"7.5 % 2", "float 1.5"},
        {"5.0 / 0", "float inf"},
        {"-5.0 / 0", "float -inf"},
        {"0.0 / 0", "float NaN"},
        {"2 ^ 0.5", "float 1.4142135623730951"},
        {"2 ^ 10", "float 1024"},
        {"2 ^ 3", "float 8"},
        {"1 + 2.5", "float 3.5"},
        {"3 - 1.0", "float 2"},
        {"\"a\" + \"b\"", "string \"ab\""},
        {"9223372036854775807", "int 9223372036854775807"},
        {"-9223372036854775807 - 1", "int -9223372036854775808"},
    });
}

// Int overflow fails instead of wrapping: INT64_MIN / -1 would be 2^63, and 4611686018427387904 is
// 2^62, so doubling it overflows. INT64_MIN is written -9223372036854775807 - 1 because a literal
// beyond the int range reads as a float.
TEST(EngineEval, ArithmeticErrors) {
    check({
        {"5 / 0", "error: Error dividing 5 / 0"},
        {"5 % 0", "error: Error modulating 5 % 0"},
        {"(-9223372036854775807 - 1) / -1", "error: Error dividing -9223372036854775808 / -1"},
        {"(-9223372036854775807 - 1) % -1", "error: Error modulating -9223372036854775808 % -1"},
        {"9223372036854775807 + 1", "error: Error adding 9223372036854775807 + 1"},
        {"-9223372036854775807 - 2", "error: Error subtracting -9223372036854775807 - 2"},
        {"4611686018427387904 * 2", "error: Error multiplying 4611686018427387904 * 2"},
        {"-(-9223372036854775807 - 1)", "error: Error negating --9223372036854775808"},
        {"true + 1", "error: Expected a number or a string, but got true."},
        {"\"a\" + 1", "error: Cannot apply + to string \"a\" and int 1."},
        {"\"a\" - \"b\"", "error: Expected a number, but got \"a\"."},
        {"-true", "error: Expected a number, but got true."},
        {"!1", "error: Expected a boolean, but got 1."},
        {"false || 1", "error: Expected a boolean, but got 1."},
        {"(1, 2) * 2", "error: Expected a number, but got (1, 2)."},
    });
}

// Equality also compares kinds, so 12 == 12.0 and (1, 2) == (1, 2.0) are false, while ordering
// mixes int and float. Any comparison with NaN is false. 1 == 1 == true only holds if grouped
// left, since 1 == (1 == true) would be 1 == true, which is false.
TEST(EngineEval, Comparisons) {
    check({
        {"12 == 12.0", "boolean false"},
        {"12 != 12.0", "boolean true"},
        {"12 == 12", "boolean true"},
        {"\"a\" < \"b\"", "boolean true"},
        {"\"B\" < \"a\"", "boolean true"},
        {"\"ab\" >= \"ab\"", "boolean true"},
        {"1 < 1.5", "boolean true"},
        {"2 <= 2", "boolean true"},
        {"0.0 / 0 == 0.0 / 0", "boolean false"},
        {"0.0 / 0 < 1", "boolean false"},
        {"0.0 / 0 >= 1", "boolean false"},
        {"(1, \"a\") == (1, \"a\")", "boolean true"},
        {"(1, 2) == (1, 2.0)", "boolean false"},
        {"() == ()", "boolean true"},
        {"\"a\" < 1", "error: Expected a number, but got \"a\"."},
        {"1 < \"a\"", "error: Expected a number, but got \"a\"."},
        {"true < 1", "error: Expected a number or a string, but got true."},
        {"1 == 1 == true", "boolean true"},
    });
}

// ^ groups left, so (2 ^ 3) ^ 2 = 64, and it binds tighter than a leading minus, so -2 ^ 2 = -4. A
// sign after ^ stays with the exponent, so 2 ^ -2 * 3 is 0.25 * 3. A name without parentheses
// takes only the next operand: round 2.4 * 2 is round(2.4) * 2 = 4, not round(4.8) = 5.
TEST(EngineEval, PrecedenceAndGrouping) {
    check({
        {"1 + 2 * 3 ^ 2", "float 19"},
        {"10 - 4 - 3", "int 3"},
        {"8 / 4 * 2", "int 4"},
        {"-2 ^ 2", "float -4"},
        {"2 ^ 3 ^ 2", "float 64"},
        // A sign in front of an exponent belongs to the exponent.
        {"2 ^ -2", "float 0.25"},
        {"2 ^ -1 ^ 2", "float 0.25"},
        // Also when the operator above the waiting exponent binds tighter than the sign.
        {"-2 ^ -2", "float -0.25"},
        {"1 * -2 ^ -2", "float -0.25"},
        {"2 ^ -2 * 3", "float 0.75"},
        {"2 ^ - - -1", "float 0.5"},
        {"2 ^ --2", "float 4"},
        {"-(3) ^ -2", "float -0.1111111111111111"},
        {"-!-x", "error: Expected a number, but got true."},
        {"!x == !x", "boolean true"},
        {"2 * -3", "int -6"},
        {"--2", "int 2"},
        {"!false && false", "boolean false"},
        {"!x", "boolean false"},
        {"(1 + 2) * 3", "int 9"},
        {"round 2.4 * 2", "float 4"},
        {"floor round 2.5", "float 3"},
        {"math::sin 0", "float 0"},
        {"1 < 2 && 2 < 3 || false", "boolean true"},
    });
}

// The comma binds looser than arithmetic and ; binds looser than the comma, and ; keeps its right
// side, so 1, 2; 3, 4 gives (3, 4). An empty side counts as (), hence 1; is () and 1, is (1, ()).
TEST(EngineEval, TuplesAndChains) {
    check({
        {"1, 2, 3", "tuple (1, 2, 3)"},
        {"(1, 2), 3", "tuple ((1, 2), 3)"},
        {"1, 2 + 3, 4", "tuple (1, 5, 4)"},
        {"len((1, 2, 3))", "int 3"},
        {"1; 2", "int 2"},
        {"1, 2; 3, 4", "tuple (3, 4)"},
        {"1; 2, 3", "tuple (2, 3)"},
        {"1;", "empty ()"},
        {"1,", "tuple (1, ())"},
        {"", "empty ()"},
        {"()", "empty ()"},
        {"  \t\n", "empty ()"},
        {"(((1)))", "int 1"},
    });
}

// 0x, 0b and 0o read bases 16, 2 and 8, while a leading 0 stays decimal. An int literal past the
// int range becomes a float, and exponents past the float range give inf or 0. Incomplete forms
// such as 1e or 0x are no number and fall through to name lookup, as True does, so the keywords
// are case-sensitive.
TEST(EngineEval, Literals) {
    check({
        {"1e-3", "float 0.001"},
        {"2.5e+3", "float 2500"},
        {"1E3", "float 1000"},
        {".5", "float 0.5"},
        {"1.", "float 1"},
        {"0x1F", "int 31"},
        {"0b101", "int 5"},
        {"0o17", "int 15"},
        {"007", "int 7"},
        {"99999999999999999999", "float 100000000000000000000"},
        {"1e400", "float inf"},
        {"1e-400", "float 0"},
        {"inf", "float inf"},
        {"Infinity", "float inf"},
        {"NaN", "float NaN"},
        {"true", "boolean true"},
        {"false", "boolean false"},
        {"\"a\\\"b\\\\c\"", "string \"a\"b\\c\""},
        {"\"\"", "string \"\""},
        {"1 /* two */ + 2", "int 3"},
        {"1 + 2 // the rest\n", "int 3"},
        {"1 + 2 // the rest", "int 3"},
        {"1e - 3", "error: Variable identifier is not bound to anything by context: \"1e\"."},
        {"True", "error: Variable identifier is not bound to anything by context: \"True\"."},
        {"0x", "error: Variable identifier is not bound to anything by context: \"0x\"."},
        {"#ffaa0", "error: Variable identifier is not bound to anything by context: \"#ffaa0\"."},
    });
}

// Unicode white space separates tokens; every other character, and each malformed byte on its
// own, belongs to a literal.
TEST(EngineEval, WhiteSpaceAndMalformedBytesInTheText) {
    check({
        {"1\xC2\x85+\xC2\xA0" "2\xE1\x9A\x80*\xE2\x80\x80" "3", "int 7"},
        {"1\xE2\x80\x8A+\xE2\x80\xA8" "2\xE2\x80\xA9+\xE2\x80\xAF" "3\xE2\x81\x9F+\xE3\x80\x80" "4",
         "int 10"},
        {"1\x0B+\x0C" "2\r", "int 3"},
        // Near misses: zero width space, Mongolian vowel separator, word joiner, byte order mark.
        {"a\xE2\x80\x8B" "b\xE1\xA0\x8E" "c\xE2\x81\xA0" "d\xEF\xBB\xBF",
         "error: Variable identifier is not bound to anything by context: "
         "\"a\\u{200b}b\xE1\xA0\x8E" "c\\u{2060}d\\u{feff}\"."},
        // A lone U+0085 byte, an overlong space and a surrogate are no white space.
        {"a\x85" "b\xC0\xA0" "c\xED\xA0\x80",
         "error: Variable identifier is not bound to anything by context: "
         "\"a\\u{fffd}b\\u{fffd}\\u{fffd}c\\u{fffd}\\u{fffd}\\u{fffd}\"."},
        // A malformed lead byte does not take the white space after it into its literal.
        {"a\xE2 + 1",
         "error: Variable identifier is not bound to anything by context: \"a\\u{fffd}\"."},
        {"a &\xE3\x80\x80",
         "error: Found a partial token '&' that should not be followed by '\xE3\x80\x80'."},
        {"a &\xE2\x82x", "error: Found a partial token '&' that should not be followed by "
                         "'\xE2\x82x'."},
        {"\"\\\xC3\xA9\"", "error: Illegal escape sequence: \\\xC3\xA9"},
        {"\"\\\xE2\x82\"", "error: Illegal escape sequence: \\\xE2"},
    });
}

// Expected text for a parenthesised group right after a value or another group, as in 4(5) or ()
// ().
constexpr const char* MISSING_OPERATOR =
    "error: Found an opening parenthesis that is preceded by something that does not take any "
    "arguments on the right, or found a closing parenthesis that is succeeded by something that "
    "does not take any arguments on the left.";

TEST(EngineEval, SyntaxErrors) {
    check({
        {"1 2", "error: Tried to append a node to a leaf node."},
        {"(4)5", "error: Tried to append a node to a leaf node."},
        {"4(5)", MISSING_OPERATOR},
        {"2 * 3 ()", MISSING_OPERATOR},
        {"1, 2 ()", MISSING_OPERATOR},
        {"() ()", MISSING_OPERATOR},
        {"(1", "error: Found an unmatched opening parenthesis '('."},
        {"1)", "error: Found an unmatched closing parenthesis ')'."},
        {"a & b", "error: Found a partial token '&' that should not be followed by ' '."},
        {"a &b", "error: Found a partial token '&' that should not be followed by 'b'."},
        {"a |",
         "error: Found a partial token '|' that should be followed by another partial token."},
        {"\"abc", "error: Found an unmatched double quote '\"'"},
        {"\"a\\nb\"", "error: Illegal escape sequence: \\n"},
        {"\"a\\", "error: Illegal escape sequence: \\"},
        {"1 /* open", "error: Error: unmatched inline comment"},
    });
}

// These parse, and evaluate then reports the operator's arity against the arguments it received;
// for example, 1 + expects 2 and has 1.
TEST(EngineEval, MissingOperandsFailWhenEvaluated) {
    check({
        {"+ 1", "error: An operator expected 2 arguments, but got 1."},
        {"1 +", "error: An operator expected 2 arguments, but got 1."},
        {"*", "error: An operator expected 2 arguments, but got 0."},
        {"1 + * 2", "error: An operator expected 2 arguments, but got 1."},
        {"-", "error: An operator expected 1 arguments, but got 0."},
        {"!", "error: An operator expected 1 arguments, but got 0."},
    });
}

// Each assignment form gives the same error, also where the right side would fail on its own (1 /
// 0) or the left side is no name.
TEST(EngineEval, AssignmentsCannotChangeTheContext) {
    check({
        {"a = 1", "error: Cannot manipulate context"},
        {"a += 1", "error: Cannot manipulate context"},
        {"a &&= true", "error: Cannot manipulate context"},
        {"1 = 2", "error: Cannot manipulate context"},
        {"a = 1 / 0", "error: Cannot manipulate context"},
    });
}

// No operand is skipped: if and && evaluate the untaken branch too, so a division by zero there
// still fails. if needs one tuple of three values with a boolean first.
TEST(EngineEval, EveryOperandIsEvaluated) {
    check({
        {"if(true, 1, 1 / 0)", "error: Error dividing 1 / 0"},
        {"true && 1 / 0 == 1", "error: Error dividing 1 / 0"},
        {"if(true, 1, 2)", "int 1"},
        {"if(false, 1, 2)", "int 2"},
        {"if(1, 2, 3)", "error: Expected a boolean, but got 1."},
        {"if(true, 1)", "error: Expected a tuple of 3 values, but got (true, 1)."},
        {"if true", "error: Expected a tuple of 3 values, but got true."},
    });
}

// math::abs -1 parses as the subtraction math::abs - 1, so the name is looked up as a variable,
// whereas math::sin 0, with nothing between, is a call. Builtin names are case-sensitive.
TEST(EngineEval, CallsAndUnknownNames) {
    check({
        {"math::sin(0)", "float 0"},
        {"math::abs -1",
         "error: Variable identifier is not bound to anything by context: \"math::abs\"."},
        {"foo(1)", "error: Function identifier is not bound to anything by context: \"foo\"."},
        {"Min(1, 2)", "error: Function identifier is not bound to anything by context: \"Min\"."},
        {"__hour(1)",
         "error: Function identifier is not bound to anything by context: \"__hour\"."},
        {"nothing", "error: Variable identifier is not bound to anything by context: \"nothing\"."},
    });
}

// Int and float compare exactly: 9007199254740993 (2^53 + 1) converts to the double
// 9007199254740992, yet the int still wins. On equal values such as min(2, 2.0) the float is
// returned. 9223372036854775807.0 rounds to 2^63, above the int maximum, so there the float is
// larger.
TEST(EngineBuiltins, MinAndMax) {
    check({
        {"max(1, 2.5, 2)", "float 2.5"},
        {"min(3, 1)", "int 1"},
        {"min(2, 2.0)", "float 2"},
        {"max(1, 2.5)", "float 2.5"},
        {"max(3, 2)", "int 3"},
        {"min(5)", "error: Expected a tuple, but got 5."},
        {"min(1, \"a\")", "error: Expected a number, but got \"a\"."},
        // Only the kinds present are compared: no integer or infinite sentinel wins.
        {"min(1e19, 2e19)", "float 10000000000000000000"},
        {"max(-1e19, -2e19)", "float -10000000000000000000"},
        {"min(1.0 / 0, 2.0 / 0)", "float inf"},
        // NaN floats are passed over, and alone give NaN.
        {"max(0.0 / 0, 0.0 / 0)", "float NaN"},
        {"min(0.0 / 0, 3)", "int 3"},
        {"max(1.5, 0.0 / 0)", "float 1.5"},
        // Integers beyond the float extreme win even where converting them would round.
        {"max(9007199254740993, 9007199254740992.0)", "int 9007199254740993"},
        {"min(-9007199254740993, -9007199254740992.0)", "int -9007199254740993"},
        {"max(9007199254740992, 9007199254740992.0)", "float 9007199254740992"},
        {"max(9223372036854775807, 9223372036854775807.0)", "float 9223372036854775808"},
        {"min(-9223372036854775807 - 1, -9223372036854775808.0)", "float -9223372036854775808"},
        {"max(-9223372036854775807 - 1, -1.0 / 0)", "int -9223372036854775808"},
        {"min(9223372036854775807, 1.0 / 0)", "int 9223372036854775807"},
    });
}

// round takes halves away from zero, and all three functions return a float even for an int
// argument.
TEST(EngineBuiltins, Rounding) {
    check({
        {"round(2.5)", "float 3"},
        {"round(-2.5)", "float -3"},
        {"floor(-1.5)", "float -2"},
        {"ceil(1.2)", "float 2"},
        {"floor(3)", "float 3"},
        {"round(\"a\")", "error: Expected a number, but got \"a\"."},
    });
}

// abs keeps the kind and fails on INT64_MIN as negation does. Two-argument functions take a tuple
// of exactly two, and math::log(8, 2) = 3 takes the base second.
TEST(EngineBuiltins, Math) {
    check({
        {"math::abs(-1)", "int 1"},
        {"math::abs(-1.5)", "float 1.5"},
        {"math::abs(-9223372036854775807 - 1)", "error: Error negating --9223372036854775808"},
        {"math::ln(1)", "float 0"},
        {"math::log2(8)", "float 3"},
        {"math::log10(1000)", "float 3"},
        {"math::exp(0)", "float 1"},
        {"math::exp2(10)", "float 1024"},
        {"math::sqrt(2)", "float 1.4142135623730951"},
        {"math::cbrt(-8)", "float -2"},
        {"math::cos(0)", "float 1"},
        {"math::atan(1) * 4", "float 3.141592653589793"},
        {"math::acosh(1)", "float 0"},
        {"math::log(8, 2)", "float 3"},
        {"math::pow(2, 3)", "float 8"},
        {"math::atan2(1, 1)", "float 0.7853981633974483"},
        {"math::hypot(3, 4)", "float 5"},
        {"math::log(8)", "error: Expected a tuple of 2 values, but got 8."},
        {"math::is_nan(0.0 / 0)", "boolean true"},
        {"math::is_finite(1)", "boolean true"},
        {"math::is_infinite(1.0 / 0)", "boolean true"},
        {"math::is_normal(0)", "boolean false"},
    });
}

// len counts bytes, so "éa" is 3, because é takes two bytes in UTF-8. contains matches kinds as ==
// does, so 2.0 is not found among ints, and only scalars may be searched for.
TEST(EngineBuiltins, KindsAndMembership) {
    check({
        {"typeof(\"x\")", "string \"string\""},
        {"typeof(1.5)", "string \"float\""},
        {"typeof(1)", "string \"int\""},
        {"typeof(true)", "string \"boolean\""},
        {"typeof((1, 2))", "string \"tuple\""},
        {"typeof(())", "string \"empty\""},
        {"len(\"éa\")", "int 3"},
        {"len(5)", "error: Expected one of string, tuple, but got 5."},
        {"contains((1, 2, 3), 2)", "boolean true"},
        {"contains((1, 2), 2.0)", "boolean false"},
        {"contains((1, 2), (1, 2))",
         "error: Expected one of string, float, int, boolean, but got (1, 2)."},
        {"contains(1, 2)", "error: Expected a tuple, but got 1."},
        {"contains_any((1, 2), (3, 2))", "boolean true"},
        {"contains_any((1, 2), (3, 4))", "boolean false"},
    });
}

// substring takes a start and an optional exclusive end as byte offsets, so ("hello", 1, 3) gives
// "el", and a start equal to the length gives "". An end before the start or past the length, a
// negative start, or an offset inside a multi-byte character such as 1 in "é" fails.
TEST(EngineBuiltins, Texts) {
    check({
        {"str::to_lowercase(\"ÄB\")", "string \"äb\""},
        {"str::to_uppercase(\"straße\")", "string \"STRASSE\""},
        {"str::trim(\" \xE3\x80\x80 a b \t\")", "string \"a b\""},
        {"str::to_uppercase(\"a\xFF\")", "string \"A\xEF\xBF\xBD\""},
        {"str::from(1.0)", "string \"1\""},
        {"str::from((1, \"a\"))", "string \"(1, \"a\")\""},
        {"str::from(\"a\")", "string \"a\""},
        {"str::from(())", "string \"()\""},
        {"str::substring(\"hello\", 1, 3)", "string \"el\""},
        {"str::substring(\"hello\", 2)", "string \"llo\""},
        {"str::substring(\"hello\", 5)", "string \"\""},
        {"str::substring(\"hello\", 3, 2)",
         "error: Tried to access a tuple or string at an invalid index"},
        {"str::substring(\"hello\", 0, 6)",
         "error: Tried to access a tuple or string at an invalid index"},
        {"str::substring(\"hello\", -1)",
         "error: Tried to access a tuple or string at an invalid index"},
        {"str::substring(\"é\", 1)",
         "error: Tried to access a tuple or string at an invalid index"},
        {"str::substring(\"hello\")",
         "error: Expected a tuple of 2 to 3 values, but got \"hello\"."},
        {"str::substring(\"hello\", 1.0)", "error: Expected an integer, but got 1."},
        {"str::trim(1)", "error: Expected a string, but got 1."},
    });
}

// 12 is 1100 and 10 is 1010, giving 1000 = 8, 1110 = 14 and 0110 = 6. shl(1, 65) giving 2 shows
// the count wraps at 64, and shr keeps the sign, so -8 becomes -4.
TEST(EngineBuiltins, Bits) {
    check({
        {"bitand(12, 10)", "int 8"},
        {"bitor(12, 10)", "int 14"},
        {"bitxor(12, 10)", "int 6"},
        {"shl(1, 65)", "int 2"},
        {"shl(1, 63)", "int -9223372036854775808"},
        {"shr(-8, 1)", "int -4"},
        {"shr(8, -1)", "int 0"},
        {"bitnot(0)", "int -1"},
        {"bitand(1, 1.0)", "error: Expected an integer, but got 1."},
    });
}

// Floats print as the shortest decimal that reads back as the same double, never in exponent form:
// 1e21 is written out in full, a whole number drops its fraction, and negative zero keeps its
// sign.
TEST(EngineValueText, FloatsAreShortestPlainDecimals) {
    const std::vector<std::pair<double, const char*>> cases = {
        {1.0, "1"},          {0.5, "0.5"}, {0.1, "0.1"},         {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"}, {-0.0, "-0"}, {123.456, "123.456"},
    };
    // Each pair is checked on float_text directly, without parsing or evaluating.
    for (const auto& [v, text] : cases) EXPECT_EQ(float_text(v), text);
}

}  // namespace
}  // namespace vantorell::expr
