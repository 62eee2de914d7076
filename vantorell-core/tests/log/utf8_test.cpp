// Log text stays well-formed UTF-8: what counts as well-formed, and what each stray byte becomes.

#include <gtest/gtest.h>

#include <string>

#include "log/utf8.h"

namespace vantorell::log {
namespace {

// U+FFFD, the replacement character, encoded in UTF-8.
constexpr const char* FFFD = "\xEF\xBF\xBD";

// Starts the output with "<", so each check also proves that append_valid_utf8 appends to its
// output rather than overwriting it.
std::string replaced(const std::string& text) {
    std::string out = "<";
    append_valid_utf8(out, text);
    return out;
}

TEST(LogUtf8, EachByteThatStartsNoWellFormedSequenceBecomesOneReplacement) {
    struct Case {
        const char* label;
        std::string text;
        std::string shown;  // empty: the text is well-formed and shown as it is
    };
    const std::string two = std::string(FFFD) + FFFD;
    const std::string three = two + FFFD;
    // The expected lengths show the rule: a truncated three-byte sequence gives two replacements,
    // while overlong, surrogate and out-of-range forms give one per byte.
    const Case cases[] = {
        {"empty", "", ""},
        {"the edges of each length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", ""},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", ""},
        {"four bytes", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", ""},
        {"a lone continuation byte", "a\x80" "b", std::string("a") + FFFD + "b"},
        {"bytes that never lead", "\xC0\xC1\xF5\xFF", three + FFFD},
        {"overlong in two bytes", "\xC1\xBF", two},
        {"overlong in three bytes", "\xE0\x9F\xBF", three},
        {"overlong in four bytes", "\xF0\x8F\xBF\xBF", three + FFFD},
        {"a surrogate", "\xED\xA0\x80", three},
        {"past U+10FFFF", "\xF4\x90\x80\x80", three + FFFD},
        {"cut short before a letter", "\xE2\x82x", two + "x"},
        {"cut short at the end", "x\xF0\x9F\x95", std::string("x") + three},
    };
    for (const Case& c : cases) {
        // An empty shown marks well-formed text, which must pass is_valid_utf8 and be appended
        // unchanged.
        const bool well_formed = c.shown.empty();
        EXPECT_EQ(is_valid_utf8(c.text), well_formed) << c.label;
        EXPECT_EQ(replaced(c.text), "<" + (well_formed ? c.text : c.shown)) << c.label;
    }
}

}  // namespace
}  // namespace vantorell::log
