// Malformed, huge and deeply nested formulas fail with a message; shared formulas evaluate
// on many threads at once.

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "metadata/formula/formula.h"

namespace vantorell {
namespace {

// This is the exact message the engine gives once nesting passes its limit, whichever construct
// causes it.
const std::string TOO_DEEP = "Found more than 1000 nested levels of parentheses or operators.";

// Reserving up front avoids repeated regrowth for inputs of up to 200000 pieces.
std::string repeat(std::string_view piece, std::size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

// Compiles with no options and evaluates at a value-initialised ClockTime. Numbers print through
// std::to_string, so 1 reads Number(1.000000). Any result that is neither a number nor a boolean
// is shown only as Color.
std::string run(const std::string& text) {
    auto formula = compile_formula(text, {});
    if (!formula.ok()) return "compile error: " + formula.error();
    auto value = (*formula)->evaluate(ClockTime{});
    if (!value.ok()) return "error: " + value.error();
    if (auto n = value->as_number()) return "Number(" + std::to_string(*n) + ")";
    if (auto b = value->as_bool()) return *b ? "Boolean(true)" : "Boolean(false)";
    return "Color";
}

// Parentheses, unary minus, not and prefix function calls all count toward the same 1000-level
// limit. 100000 unclosed parentheses hit the limit rather than an unmatched-parenthesis error. 901
// negations of true give false because the count is odd. The min row nests only 500 levels, so it
// compiles and fails at evaluation.
TEST(FormulaRobustness, DeepNestingFailsWithAMessage) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {repeat("(", 5000) + "1" + repeat(")", 5000), "compile error: " + TOO_DEEP},
        {repeat("(", 100000), "compile error: " + TOO_DEEP},
        {repeat("-", 5000) + "1", "compile error: " + TOO_DEEP},
        {repeat("!", 3000) + "true", "compile error: " + TOO_DEEP},
        {repeat("math::abs ", 3000) + "1", "compile error: " + TOO_DEEP},
        {repeat("-(", 3000) + "1" + repeat(")", 3000), "compile error: " + TOO_DEEP},
        {repeat("(", 900) + "1" + repeat(")", 900), "Number(1.000000)"},
        // The limit itself is allowed; one more level fails.
        {repeat("(", 1000) + "1" + repeat(")", 1000), "Number(1.000000)"},
        {repeat("(", 1001) + "1" + repeat(")", 1001), "compile error: " + TOO_DEEP},
        {repeat("-", 1000) + "1", "Number(1.000000)"},
        {repeat("-", 1001) + "1", "compile error: " + TOO_DEEP},
        {"2 ^ " + repeat("-", 1001) + "1", "compile error: " + TOO_DEEP},
        {repeat("-", 900) + "1", "Number(1.000000)"},
        {repeat("!", 901) + "true", "Boolean(false)"},
        {"min(" + repeat("(", 500) + "1, 2" + repeat(")", 500) + ", 3)",
         "error: Expected a number, but got (1, 2)."},
    };
    // Only the first 40 bytes and the size are streamed, as the inputs reach 100000 bytes.
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(run(text), expected) << text.substr(0, 40) << "... (" << text.size() << " bytes)";
    }
}

TEST(FormulaRobustness, LongFlatFormulasEvaluateWithoutRecursion) {
    // Operators that group from the left build a tree as deep as the formula is long.
    EXPECT_EQ(run(repeat("1 + ", 200000) + "1"), "Number(200001.000000)");
    EXPECT_EQ(run(repeat("$hour - ", 100000) + "1"), "Number(-1.000000)");
    EXPECT_EQ(run("len((" + repeat("1, ", 100000) + "1)) == 100001"), "Boolean(true)");
    EXPECT_EQ(run(repeat("1; ", 100000) + "2"), "Number(2.000000)");
}

// Random input from the characters that matter to the tokeniser, the tree builder and the
// translation, with some arbitrary bytes: every outcome is a value or a message.
TEST(FormulaRobustness, RandomInputNeverCrashes) {
    // Repeated characters, such as the parentheses and the blanks, are drawn more often than the
    // rest.
    const std::string alphabet =
        "()()(),;+-*/%^=!<>&|\"\\$#_:.e0123456789xabfntrueals  \t\n"
        "/**/mixdarken";
    // A fixed seed makes every run see the same 30000 inputs, so a failure reproduces.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> percent(0, 99);
    const std::vector<std::string> words = {
        "$hour", "$second", "#ff0000", "mix(", "darken(",   "if(", "min(", "str::substring(",
        " and ", "1e-",     "0x",      "\"",   "math::abs", "//",  "/*"};
    std::uniform_int_distribution<int> word(0, static_cast<int>(words.size()) - 1);
    // Each round draws up to 40 pieces. A piece is an arbitrary byte 10% of the time, a whole word
    // 15% of the time, and otherwise one alphabet character.
    for (int round = 0; round < 30000; ++round) {
        std::string text;
        const int n = length(rng);
        for (int i = 0; i < n; ++i) {
            const int p = percent(rng);
            if (p < 10) {
                text += static_cast<char>(byte(rng));
            } else if (p < 25) {
                text += words[static_cast<std::size_t>(word(rng))];
            } else {
                text += alphabet[static_cast<std::size_t>(pick(rng))];
            }
        }
        // An input that fails creation must carry a non-empty message. One that succeeds is then
        // evaluated at 23:59:59.999 and converted with number() at 12:30 without crashing.
        auto expression = ValueExpression::create(text, {});
        if (!expression.ok()) {
            EXPECT_FALSE(expression.error().empty()) << text;
            continue;
        }
        auto later = expression->evaluate(ClockTime{23, 59, 59, 999});
        if (!later.ok()) {
            EXPECT_FALSE(later.error().empty()) << text;
        }
        (void)expression->number(ClockTime{12, 30, 0, 0});
    }
}

// Eight threads evaluate copies of the same two expressions 5000 times each, at times that vary
// with the loop and the thread. Each thread counts only into its own slot of mismatches.
TEST(FormulaRobustness, OneFormulaOnManyThreads) {
    SettingsMap options;
    options.insert("color1", SettingValue::color(Rgb{0, 0, 0}));
    auto angle = ValueExpression::create("$minute * 6 + $second * 0.1", options);
    auto colour = ValueExpression::create("mix($color1, #ffffff, $second / 59.0)", options);
    ASSERT_TRUE(angle.ok() && colour.ok());

    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const ValueExpression a = *angle;  // copies share the compiled formulas
            const ValueExpression c = *colour;
            for (int i = 0; i < 5000; ++i) {
                // The minute steps by 1 and the second by 7 per iteration, offset by the thread,
                // so threads visit different pairs at once.
                const auto minute = static_cast<std::uint32_t>((i + t) % 60);
                const auto second = static_cast<std::uint32_t>((i * 7 + t) % 60);
                const ClockTime time{0, minute, second, 0};
                // The expected angle is computed in double and converted to float, and must equal
                // number() exactly.
                if (a.number(time) != static_cast<float>(minute * 6 + second * 0.1))
                    ++mismatches[t];
                const auto rgb = c.evaluate(time);
                // The expected grey is 255 * second / 59 rounded, so second 0 is black and 59 is
                // white.
                const auto grey = static_cast<std::uint8_t>(std::round(255.0 * (second / 59.0)));
                if (!rgb.ok() || rgb->as_color() != Rgb{grey, grey, grey}) ++mismatches[t];
            }
        });
    }
    // All threads are joined before any count is read.
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace vantorell
