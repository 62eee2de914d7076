// The formula language: translation, variables, colour functions, results and messages.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>

#include "metadata/formula/compiled_formula.h"
#include "metadata/formula/formula.h"
#include "metadata/formula/translate.h"
#include "settings/setting_value.h"

namespace vantorell {
namespace {

// Turns a result into one text so that expected outcomes compare as plain strings. An error
// becomes "error: " plus its message. A number is printed through fmt's default format, so a whole
// result reads as Number(105) and a fraction as Number(3.7). A colour goes through format_color.
std::string describe(const Result<FormulaValue>& result) {
    if (!result.ok()) return "error: " + result.error();
    switch (result->kind()) {
        case FormulaKind::Number: return fmt::format("Number({})", *result->as_number());
        case FormulaKind::Boolean: return *result->as_bool() ? "Boolean(true)" : "Boolean(false)";
        case FormulaKind::Color: return "Color(" + format_color(*result->as_color()) + ")";
    }
    // Reached only if kind() returns a value other than the three kinds handled by the switch.
    return "?";
}

// Compiles, then evaluates at the time; compilation failures read "compile error: ...".
std::string run(std::string_view text, const SettingsMap& options, std::optional<ClockTime> time) {
    // The options are passed at compilation, not at evaluation. A null time means no time
    // variables exist, so $second is then an unknown variable.
    auto formula = compile_formula(text, options);
    if (!formula.ok()) return "compile error: " + formula.error();
    return describe((*formula)->evaluate(time));
}

// This is the option map every check() row sees. The "hour" entry collides on purpose with the
// time variable of the same name, to show which one wins. The two time_format entries read as the
// numbers 24 and 12 inside a formula.
SettingsMap face_options() {
    SettingsMap options;
    options.insert("glass", SettingValue::boolean(true));
    options.insert("color1", SettingValue::color(Rgb{255, 0, 0}));
    options.insert("color2", SettingValue::color(Rgb{255, 255, 0}));
    options.insert("size", SettingValue::number(90));
    options.insert("auto", SettingValue::time_format(TimeFormat::Auto));
    options.insert("twelve", SettingValue::time_format(TimeFormat::Hours12));
    options.insert("hour", SettingValue::number(5));
    return options;
}

// Minute, second and millisecond default to zero, so at(3, 30) is 03:30:00.000.
constexpr ClockTime at(std::uint32_t h, std::uint32_t m = 0, std::uint32_t s = 0,
                       std::uint32_t ms = 0) {
    return ClockTime{h, m, s, ms};
}

// Each case holds one formula, the time it is evaluated at (nullopt for no time), and the exact
// text run() must return for it.
struct Case {
    const char* text;
    std::optional<ClockTime> time;
    const char* expected;
};

// Every case compiles against the same face_options() map. The formula text is streamed with a
// failure so the failing row can be found.
void check(const std::vector<Case>& cases) {
    const SettingsMap options = face_options();
    for (const Case& c : cases)
        EXPECT_EQ(run(c.text, options, c.time), c.expected) << "formula: " << c.text;
}

// Translation makes four kinds of change. Each $ becomes two underscores, so "$$x" gives "____x".
// The words and, or, not, lt, le, gt and ge become operators padded with spaces. A # with exactly
// six hex digits becomes a quoted lower-case string, so #fff and #ffaa00ff stay as written. Text
// inside a string literal, including an unterminated one, passes through untouched. An operator
// word is rewritten after a digit or a lone underscore but not after a letter: "2and" and "_and"
// change, "x_and" and "2and3" do not.
TEST(FormulaTranslation, RewritesVariablesWordsAndColours) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"$hour * 30", "__hour * 30"},
        {"$", "__"},
        {"$$x", "____x"},
        {"$math::sin", "__math::sin"},
        {"$a and $b", "__a  &&  __b"},
        {"not $x or $y", " !  __x  ||  __y"},
        {"$a lt 1 le 2 gt 3 ge 4", "__a  <  1  <=  2  >  3  >=  4"},
        {"andx AND And math::sin true", "andx AND And math::sin true"},
        {"2and $x", "2 &&  __x"},
        {"2and3", "2and3"},
        {"_and", "_ && "},
        {"x_and", "x_and"},
        {"#FFAA00", "\"#ffaa00\""},
        {"#ffaa00", "\"#ffaa00\""},
        {"#fff", "#fff"},
        {"#ffaa00ff", "#ffaa00ff"},
        {"#ffaa0", "#ffaa0"},
        {"#gg0000", "#gg0000"},
        {"#and", "#and"},
        {"#ffaa00_x", "\"#ffaa00\"_x"},
        {"\"$hour and #FFAA00\"", "\"$hour and #FFAA00\""},
        {"\"a\\\"and\" or x", "\"a\\\"and\"  ||  x"},
        {"\"abc\\", "\"abc\\"},
        {"1e-3 + 0x1F", "1e-3 + 0x1F"},
        {"\xC3\xA9 and", "\xC3\xA9  && "},
    };
    // The source text is streamed with any mismatch so the failing row is named.
    for (const auto& [text, translated] : cases)
        EXPECT_EQ(translate_formula(text), translated) << text;
}

// $hour12 maps 0 and 12 to 12 and 13 to 1. Division of two integers truncates: 37 / 10 gives 3,
// while 37 / 10.0 gives 3.7. At 03:30 the hand angle is 3*30 + 30*0.5 = 105. At 10.5 seconds the
// second hand is 10*6 + 500*0.006 = 63. Without a time, $second is unknown.
TEST(FormulaEvaluation, TimeVariables) {
    check({
        {"$hour12", at(0), "Number(12)"},
        {"$hour12", at(12), "Number(12)"},
        {"$hour12", at(1), "Number(1)"},
        {"$hour12", at(13), "Number(1)"},
        {"$hour12", at(23), "Number(11)"},
        {"$minute / 10", at(12, 37), "Number(3)"},
        {"$minute / 10.0", at(12, 37), "Number(3.7)"},
        {"$hour * 30 + $minute * 0.5", at(3, 30), "Number(105)"},
        {"$second * 6 + $millisecond * 0.006", at(0, 0, 10, 500), "Number(63)"},
        {"$second", std::nullopt, "error: unknown variable $second"},
    });
}

// Options are read by their exact, case-sensitive name after $. TimeFormat::Auto reads as 24 and
// Hours12 as 12. A name without $ is an unknown-name error that suggests the $ form. A malformed
// colour literal is left untranslated by translation and then surfaces as that same unknown-name
// error. "1e - 3" splits, so 1e is read as a name.
TEST(FormulaEvaluation, OptionVariables) {
    check({
        {"$glass", at(0), "Boolean(true)"},
        {"$color1", at(0), "Color(#ff0000)"},
        {"$size", at(0), "Number(90)"},
        {"$size > 50 and $glass", at(0), "Boolean(true)"},
        {"$auto", at(0), "Number(24)"},
        {"$twelve", at(0), "Number(12)"},
        // The time hides an option of the same name; without a time the option shows.
        {"$hour", at(7), "Number(7)"},
        {"$hour", std::nullopt, "Number(5)"},
        {"$Glass", at(0), "error: unknown variable $Glass"},
        {"$colr", at(0), "error: unknown variable $colr"},
        {"$", at(0), "error: unknown variable $"},
        {"hour", at(0), "error: unknown name hour: variables are written with $, such as $hour"},
        {"#ffaa0", at(0),
         "error: unknown name #ffaa0: variables are written with $, such as $hour"},
        {"#ffaa00ff", at(0),
         "error: unknown name #ffaa00ff: variables are written with $, such as $hour"},
        {"1e - 3", at(0), "error: unknown name 1e: variables are written with $, such as $hour"},
    });
}

// A string result is a colour when it reads as one: both "#ffaa00" and "##ffaa00" give
// Color(#ffaa00). Any other string is an error that quotes the text. Empty input, a two-item tuple
// and an empty tuple all give no value.
TEST(FormulaEvaluation, ResultKinds) {
    check({
        {"#FFAA00", at(0), "Color(#ffaa00)"},
        {"#ffaa00", at(0), "Color(#ffaa00)"},
        {"\"#ffaa00\"", at(0), "Color(#ffaa00)"},
        {"\"##ffaa00\"", at(0), "Color(#ffaa00)"},
        {"\"ffaa00\"", at(0), "error: gives the text \"ffaa00\", not a value"},
        {"\"$hour and $minute\"", at(0),
         "error: gives the text \"$hour and $minute\", not a value"},
        {"\"a\\\"b\"", at(0), "error: gives the text \"a\\\"b\", not a value"},
        {"\"\"", at(0), "error: gives the text \"\", not a value"},
        {"", at(0), "error: gives no value"},
        {"1, 2", at(0), "error: gives no value"},
        {"()", at(0), "error: gives no value"},
        {"true", at(0), "Boolean(true)"},
        {"1e-3", at(0), "Number(0.001)"},
        {"0x1F", at(0), "Number(31)"},
        {"math::sin(0)", at(0), "Number(0)"},
    });
}

// Channels are rounded half up. Black mixed with white at 0.5 is 127.5, which becomes 128
// (#808080). Darkening #ff8000 by 0.5 gives 127.5 rounded to 128 and then 64, which is #804000.
// The share is clamped: lighten by 2 reaches white, and mix at -1 keeps the first colour. A NaN
// share gives black. Wrong counts or kinds of arguments give a usage message, and function names
// are case-sensitive. len((#000000, 1)) + floor(1.5) is 2 + 1 = 3.
TEST(FormulaEvaluation, ColourFunctions) {
    check({
        {"mix(#000000, #ffffff, 0.5)", at(0), "Color(#808080)"},
        {"darken(#ff8000, 0.5)", at(0), "Color(#804000)"},
        {"lighten(#000000, 2)", at(0), "Color(#ffffff)"},
        {"mix(#000000, #ffffff, -1)", at(0), "Color(#000000)"},
        {"mix(#000000, #ffffff, 1)", at(0), "Color(#ffffff)"},
        {"mix($color1, $color2, 0.5)", at(0), "Color(#ff8000)"},
        {"mix(\"##000000\", #ffffff, 0.25)", at(0), "Color(#404040)"},
        {"mix(#ffffff, #ffffff, 0.0 / 0)", at(0), "Color(#000000)"},
        // A tuple made elsewhere reaches the function as one value.
        {"mix(if(true, (#000000, #ffffff, 0.5), 0))", at(0), "Color(#808080)"},
        {"darken(if(true, (#000000, 1), 0))", at(0), "Color(#000000)"},
        {"darken(if(true, (#000000, 1, 2), 0))", at(0), "error: Error: write darken(color, share)"},
        {"len((#000000, 1)) + floor(1.5)", at(0), "Number(3)"},
        // The share is an integer quotient until one side is a float.
        {"mix(#000000, #ffffff, $second / 60)", at(0, 0, 30), "Color(#000000)"},
        {"mix(#000000, #ffffff, $second / 60.0)", at(0, 0, 30), "Color(#808080)"},
        {"mix($color1, $color2)", at(0), "error: Error: write mix(color, color, share)"},
        {"mix(#000000, 1, 0.5)", at(0), "error: Error: write mix(color, color, share)"},
        {"mix(#000000, #ffffff, \"a\")", at(0), "error: Error: write mix(color, color, share)"},
        {"mix(#000000, #ffffff, 0.5, 1)", at(0), "error: Error: write mix(color, color, share)"},
        {"darken(\"ff0000\", 0.5)", at(0), "error: Error: write darken(color, share)"},
        {"darken(5)", at(0), "error: Error: write darken(color, share)"},
        {"lighten(#000000)", at(0), "error: Error: write lighten(color, share)"},
        {"lighten()", at(0), "error: Error: write lighten(color, share)"},
        {"Mix(#000000, #ffffff, 0.5)", at(0),
         "error: Function identifier is not bound to anything by context: \"Mix\"."},
    });
}

// The colour functions write their text themselves: it must be format_color's, byte for byte.
TEST(FormulaEvaluation, ColourFunctionTextsAreFormatColors) {
    // Each pass builds a colour whose three channels each vary with v. The literal is written in
    // upper case, and darken by 0 keeps the colour. Comparing the result with format_color's own
    // text therefore checks that the function's output has the same lower-case spelling.
    const SettingsMap none;
    for (int v = 0; v < 256; ++v) {
        const Rgb rgb{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                      static_cast<std::uint8_t>(v ^ 0x5a)};
        std::string upper = format_color(rgb);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The formula reads darken(<upper-case hex>, 0) == "<format_color text>", so only a
        // byte-exact match evaluates to true.
        const std::string text = "darken(" + upper + ", 0) == \"" + format_color(rgb) + "\"";
        EXPECT_EQ(run(text, none, at(0)), "Boolean(true)") << text;
    }
}

// Engine messages pass through as the engine writes them, with only the translated "__" shown as $
// again. This applies even inside a literal string, so "__" reports as "$" and "___" as "$_".
// Parse failures carry the "compile error" prefix; assignment, division by zero and type errors
// appear only at evaluation.
TEST(FormulaEvaluation, EngineMessagesReadAsWritten) {
    check({
        {"$hour(1)", at(0),
         "error: Function identifier is not bound to anything by context: \"$hour\"."},
        {"$a = 1", at(0), "error: Cannot manipulate context"},
        {"3 / 0", at(0), "error: Error dividing 3 / 0"},
        {"$glass + 1", at(0), "error: Expected a number or a string, but got true."},
        {"\"__\" + 1", at(0), "error: Cannot apply + to string \"$\" and int 1."},
        {"\"___\" + 1", at(0), "error: Cannot apply + to string \"$_\" and int 1."},
        {"1 +", at(0), "error: An operator expected 2 arguments, but got 1."},
        {"1 2", at(0), "compile error: Tried to append a node to a leaf node."},
        {"\"a\\nb\"", at(0), "compile error: Illegal escape sequence: \\n"},
        {"$a & $b", at(0),
         "compile error: Found a partial token '&' that should not be followed by ' '."},
    });
}

// A later insert into the caller's map does not change the compiled formula, which still yields
// 90.
TEST(FormulaCompilation, OptionsAreCopiedAtCompilation) {
    SettingsMap options;
    options.insert("size", SettingValue::number(90));
    auto formula = compile_formula("$size", options);
    ASSERT_TRUE(formula.ok());
    options.insert("size", SettingValue::number(10));
    EXPECT_EQ(describe((*formula)->evaluate(at(0))), "Number(90)");
}

// uses_variable takes a name without $ and matches whole names in the compiled tree, whether or
// not evaluation would read them. A name that is only assigned ($a = 1) counts. A prefix such as
// "milli" does not match, nor does a name written with $.
TEST(FormulaCompilation, UsesVariableLooksAtTheTreeOnly) {
    const SettingsMap none;
    auto hand = compile_formula("$second * 6 + $millisecond * 0.006", none);
    auto plain = compile_formula("$second * 6", none);
    auto write = compile_formula("$a = 1", none);
    ASSERT_TRUE(hand.ok() && plain.ok() && write.ok());
    EXPECT_TRUE((*hand)->uses_variable("millisecond"));
    EXPECT_TRUE((*hand)->uses_variable("second"));
    EXPECT_FALSE((*hand)->uses_variable("milli"));
    EXPECT_FALSE((*plain)->uses_variable("millisecond"));
    EXPECT_TRUE((*write)->uses_variable("a"));
    EXPECT_FALSE((*plain)->uses_variable("$second"));
}

// get_value expects the translated name with its "__" prefix, and looks up time variables before
// options of the same name. With no time, time variables are absent rather than zero.
// call_function answers only for the functions it handles: for others, such as floor, it returns
// nothing. For its own functions a misuse comes back as an error carrying the usage text.
TEST(FormulaContext, LookupOrderAndUnknownFunctions) {
    SettingsMap options;
    options.insert("hour", SettingValue::number(5));
    options.insert("glass", SettingValue::boolean(true));
    const FormulaVariables variables = formula_variables(options);
    const FormulaContext timed(ClockTime{13, 0, 0, 0}, variables);
    const FormulaContext untimed(std::nullopt, variables);
    // At 13:00, __hour is 13 from the time, hiding the option value 5, and __hour12 is 1.
    EXPECT_EQ(timed.get_value("__hour"), expr::Value::integer(13));
    EXPECT_EQ(timed.get_value("__hour12"), expr::Value::integer(1));
    EXPECT_EQ(untimed.get_value("__hour"), expr::Value::integer(5));
    EXPECT_EQ(untimed.get_value("__minute"), std::nullopt);
    EXPECT_EQ(timed.get_value("__glass"), expr::Value::boolean(true));
    EXPECT_EQ(timed.get_value("glass"), std::nullopt);
    EXPECT_EQ(timed.get_value("__Glass"), std::nullopt);
    EXPECT_FALSE(timed.call_function("floor", expr::Value::floating(1.5)).has_value());
    auto misuse = timed.call_function("mix", expr::Value::integer(1));
    ASSERT_TRUE(misuse.has_value() && !misuse->ok());
    EXPECT_EQ(expr::error_text(misuse->error()), "Error: write mix(color, color, share)");
}

// For a missing variable, the "__" prefix is stripped and replaced by $. A name without that
// prefix gets the unknown-name hint instead. Custom messages gain "Error: " and have each "__"
// turned back into $, so "a____b" reads "a$$b".
TEST(FormulaErrorMessage, UnknownVariablesAndUnderscores) {
    using expr::EngineError;
    using expr::ErrorKind;
    EXPECT_EQ(
        formula_error_message(EngineError::with_text(ErrorKind::VariableIdentifierNotFound, "__")),
        "unknown variable $");
    EXPECT_EQ(
        formula_error_message(EngineError::with_text(ErrorKind::VariableIdentifierNotFound, "_")),
        "unknown name _: variables are written with $, such as $hour");
    EXPECT_EQ(formula_error_message(EngineError::custom("a____b")), "Error: a$$b");
}

// create both compiles and evaluates once, since $nope and 1 / 0 already fail here. A parse
// failure reads "does not parse" and an evaluation failure reads "fails", each after the quoted
// source. source() keeps the text exactly, surrounding blanks included.
TEST(ValueExpression, CreateCompilesAndTestRunsAtMidnight) {
    const SettingsMap options = face_options();
    auto ok = ValueExpression::create(" $second * 6 ", options);
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok->source(), " $second * 6 ");

    const std::vector<std::pair<const char*, const char*>> failures = {
        {"1 2", "formula '1 2' does not parse: Tried to append a node to a leaf node."},
        {"(1", "formula '(1' does not parse: Found an unmatched opening parenthesis '('."},
        {"", "formula '' fails: gives no value"},
        {"$nope", "formula '$nope' fails: unknown variable $nope"},
        {"1 / 0", "formula '1 / 0' fails: Error dividing 1 / 0"},
    };
    // Every entry must fail creation with exactly its message.
    for (const auto& [text, message] : failures) {
        auto result = ValueExpression::create(text, options);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_EQ(result.error(), message);
    }
}

TEST(ValueExpression, EvaluateAndNumber) {
    // The formula is created with an empty option map and passes creation; it fails only at a time
    // that makes the divisor zero.
    auto late_failure = ValueExpression::create("60 / (6 - $hour)", {});
    ASSERT_TRUE(late_failure.ok());
    // At 6 o'clock, 6 - 6 is 0. evaluate reports the division failure with the same formula prefix
    // that create uses.
    EXPECT_EQ(describe(late_failure->evaluate(at(6))),
              "error: formula '60 / (6 - $hour)' fails: Error dividing 60 / 0");
    // number() reports a failure as 0, while 60 / (6 - 5) = 60 at 5 o'clock.
    EXPECT_EQ(late_failure->number(at(6)), 0.0f);
    EXPECT_EQ(late_failure->number(at(5)), 60.0f);

    auto truth = ValueExpression::create("$hour > 6", {});
    auto colour = ValueExpression::create("#ff0000", {});
    auto fraction = ValueExpression::create("0.1", {});
    ASSERT_TRUE(truth.ok() && colour.ok() && fraction.ok());
    // number() maps true to 1 and false to 0, gives 0 for a colour, and converts a numeric result
    // to float.
    EXPECT_EQ(truth->number(at(7)), 1.0f);
    EXPECT_EQ(truth->number(at(6)), 0.0f);
    EXPECT_EQ(colour->number(at(7)), 0.0f);
    EXPECT_EQ(fraction->number(at(0)), 0.1f);
}

// Copying a ValueExpression shares the compiled formula rather than compiling again. The same
// pointer and a use count of 2 (original plus copy) show this.
TEST(ValueExpression, CopiesShareTheCompiledFormula) {
    auto original = ValueExpression::create("$second * 6", {});
    ASSERT_TRUE(original.ok());
    const ValueExpression copy = *original;
    EXPECT_EQ(copy.formula().get(), original->formula().get());
    EXPECT_EQ(copy.formula().use_count(), 2);
    EXPECT_EQ(copy.source(), original->source());
}

TEST(ValueExpression, DebugStringQuotesTheSource) {
    auto expression = ValueExpression::create("\"#ff0000\" // a\tb\\c\n", {});
    ASSERT_TRUE(expression.ok()) << expression.error();
    EXPECT_EQ(expression->debug_string(), "ValueExpression(\"\\\"#ff0000\\\" // a\\tb\\\\c\\n\")");
    // The explicit length 6 keeps the embedded NUL; a plain literal would end the string there.
    EXPECT_EQ(quoted_literal(std::string("a\0b\x01\x7f\r", 6)), "\"a\\0b\\u{1}\\u{7f}\\r\"");
    EXPECT_EQ(quoted_literal("caf\xC3\xA9 'x'"), "\"caf\xC3\xA9 'x'\"");
    EXPECT_EQ(quoted_literal("\xFF"), "\"\\u{fffd}\"");
}

TEST(QuotedLiteral, EachMalformedByteIsShownAsOneReplacement) {
    const std::pair<std::string, std::string> cases[] = {
        {"\xF0\x9F\x95\x90 \xEF\xBF\xBF", "\"\xF0\x9F\x95\x90 \xEF\xBF\xBF\""},
        {"a\x80" "b", "\"a\\u{fffd}b\""},
        {"\xC1\xBF", "\"\\u{fffd}\\u{fffd}\""},                      // overlong
        {"\xE0\x9F\xBF", "\"\\u{fffd}\\u{fffd}\\u{fffd}\""},          // overlong
        {"\xED\xA0\x80", "\"\\u{fffd}\\u{fffd}\\u{fffd}\""},          // a surrogate
        {"\xF4\x90\x80\x80", "\"\\u{fffd}\\u{fffd}\\u{fffd}\\u{fffd}\""},  // past U+10FFFF
        {"\xE2\x82x", "\"\\u{fffd}\\u{fffd}x\""},                     // cut short
        {"x\xF0\x9F\x95", "\"x\\u{fffd}\\u{fffd}\\u{fffd}\""},        // cut short at the end
        // Well-formed characters that would hide or move text are escaped by code point.
        {"\xC2\x85\xE2\x80\xA8\xEF\xBB\xBF", "\"\\u{85}\\u{2028}\\u{feff}\""},
    };
    // The expected quoted text is streamed with a mismatch.
    for (const auto& [text, quoted] : cases) EXPECT_EQ(quoted_literal(text), quoted) << quoted;
}

// This calls the channel arithmetic directly on Rgb arrays. For Mix, a share of 0 keeps the first
// colour and 7 clamps to the second. Darken 0.5 of (255, 128, 0) gives 127.5→128, 64, 0. Lighten
// 0.5 moves halfway to white: 255, 191.5→192, 127.5→128. A NaN share yields black.
TEST(ColorFunction, ChannelArithmetic) {
    const Rgb black{0, 0, 0};
    const Rgb white{255, 255, 255};
    const std::array<Rgb, 2> pair = {black, white};
    EXPECT_EQ(apply_color_function(ColorFunction::Mix, pair, 0.5), (Rgb{128, 128, 128}));
    EXPECT_EQ(apply_color_function(ColorFunction::Mix, pair, 0.0), black);
    EXPECT_EQ(apply_color_function(ColorFunction::Mix, pair, 7.0), white);
    const std::array<Rgb, 1> orange = {Rgb{255, 128, 0}};
    EXPECT_EQ(apply_color_function(ColorFunction::Darken, orange, 0.5), (Rgb{128, 64, 0}));
    EXPECT_EQ(apply_color_function(ColorFunction::Lighten, orange, 0.5), (Rgb{255, 192, 128}));
    EXPECT_EQ(apply_color_function(ColorFunction::Lighten, orange, std::nan("")), black);
}

// kind_name returns a reader's phrase for each kind. as_bool of a number is empty rather than
// converted, and as_color returns the stored channels.
TEST(FormulaValue, KindsAndNames) {
    EXPECT_EQ(FormulaValue::number(1).kind_name(), "a number");
    EXPECT_EQ(FormulaValue::boolean(true).kind_name(), "true or false");
    EXPECT_EQ(FormulaValue::color(Rgb{}).kind_name(), "a color");
    EXPECT_FALSE(FormulaValue::number(1).as_bool().has_value());
    EXPECT_EQ(FormulaValue::color(Rgb{1, 2, 3}).as_color(), (Rgb{1, 2, 3}));
}

}  // namespace
}  // namespace vantorell
