/*
 * Checks three edits on SVG source text and one id helper. replace_text swaps the first character
 * run of the first text element under an id, and returns the input unchanged whenever it cannot.
 * remove_elements cuts each element carrying one of the listed ids, and returns an error rather
 * than text when the source does not parse. glyph_ids names ten digit glyphs. Every expectation is
 * a whole string, so bytes outside the edited range, such as quotes, spacing and comments, must
 * come back exactly as written.
 */
#include "svg/text_surgery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorell::svg {
namespace {

// Wraps a body in a 10 by 10 SVG root so that each case writes only what sits inside the drawing;
// expected bodies go through the same wrapper, so the two can differ only in the body.
std::string face(const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">" + body +
           "</svg>";
}

TEST(ReplaceText, PutsTheTextInPlaceOfTheFirstTextChild) {
    struct Case {
        const char* name;
        std::string body;
        std::string id;
        std::string expected;  // empty: unchanged
    };
    // The cases set the lookup rules. The first element in document order with the exact id wins,
    // even inside metadata and even when it has no usable text. The first text element below it is
    // taken even when empty. A white-space run before a tspan counts as the text child. A comment
    // before the run is kept while only the run after it is replaced.
    const std::vector<Case> cases = {
        {"group holding the text", "<g id='d'><text x=\"1\" >12</text></g>", "d",
         "<g id='d'><text x=\"1\" >7</text></g>"},
        {"id on the text itself", "<text id='d' x=\"1\">12</text>", "d",
         "<text id='d' x=\"1\">7</text>"},
        {"white space before a tspan is the text child",
         "<text id='d'> <tspan>12</tspan></text>", "d", "<text id='d'>7<tspan>12</tspan></text>"},
        {"only a tspan", "<text id='d'><tspan>12</tspan></text>", "d", ""},
        {"empty text element", "<text id='d'></text>", "d", ""},
        {"self-closing text element", "<text id='d'/>", "d", ""},
        {"no text element", "<g id='d'><rect/></g>", "d", ""},
        {"missing id", "<text id='d'>12</text>", "e", ""},
        {"several ids in one attribute", "<text id='d e'>12</text>", "d", ""},
        {"earlier element with the id wins",
         "<metadata><text id='d'/></metadata><text id='d'>12</text>", "d", ""},
        {"first text element only, even when unusable",
         "<g id='d'><text/><text>12</text></g>", "d", ""},
        {"comment before the text", "<text id='d'><!-- n -->12</text>", "d",
         "<text id='d'><!-- n -->7</text>"},
        {"text in another namespace prefix",
         "<s:text xmlns:s='http://www.w3.org/2000/svg' id='d'>12</s:text>", "d",
         "<s:text xmlns:s='http://www.w3.org/2000/svg' id='d'>7</s:text>"},
    };
    for (const Case& c : cases) {
        const std::string svg = face(c.body);
        // An empty expectation means the input must come back unchanged; this covers every case
        // where the id, the text element or its first text child cannot be found.
        const std::string expected = c.expected.empty() ? svg : face(c.expected);
        EXPECT_EQ(replace_text(svg, c.id, "7"), expected) << c.name;
    }
}

TEST(ReplaceText, LeavesTextThatDoesNotParseAlone) {
    // The unclosed text element makes the source fail to parse, and replace_text then hands back
    // the input as it was instead of an error.
    EXPECT_EQ(replace_text("<svg><text id='d'>1</svg>", "d", "7"), "<svg><text id='d'>1</svg>");
}

TEST(ReplaceText, ReplacesCharacterReferencesAsWritten) {
    const std::string svg = face("<text id='d'>&#49;2</text>");
    // The replaced range is the source bytes of the whole text run, so the character reference
    // &#49; goes along with the literal 2.
    EXPECT_EQ(replace_text(svg, "d", "7"), face("<text id='d'>7</text>"));
}

TEST(RemoveElements, CutsEachElementWithItsContent) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> ids;
        std::string expected;
    };
    // Listing both a group and an element inside it cuts the pair once, with the group. Only a
    // whole, unprefixed id value matches. White space around a cut element stays, so "\n  <rect
    // id='a'/>\n" leaves "\n  \n".
    const std::vector<Case> cases = {
        {"group and an element inside it",
         "<g id='a'><rect id='b'/></g> <rect id='c'/>", {"b", "a"}, " <rect id='c'/>"},
        {"every element with the id", "<rect id='a'/><g><circle id='a'/></g>", {"a"}, "<g></g>"},
        {"metadata tags too",
         "<g id='h'/><metadata><rotate id='h' value='1'/></metadata>", {"h"},
         "<metadata></metadata>"},
        {"several ids in one attribute match none", "<rect id='a b'/>", {"a", "b"},
         "<rect id='a b'/>"},
        {"white space around stays", "\n  <rect id='a'/>\n", {"a"}, "\n  \n"},
        {"empty list", "<rect id='a'/>", {}, "<rect id='a'/>"},
        {"prefixed id attribute does not match",
         "<rect xmlns:x='urn:x' x:id='a'/>", {"a"}, "<rect xmlns:x='urn:x' x:id='a'/>"},
    };
    for (const Case& c : cases) {
        const auto result = remove_elements(face(c.body), c.ids);
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
        EXPECT_EQ(*result, face(c.expected)) << c.name;
    }
    // A listed document element keeps its tags and loses its content: a drawing hidden as
    // a whole is empty but must still parse, or the workers that draw it cannot go on.
    const auto rooted = remove_elements("<svg id='face'> <g><rect/></g> <rect id='a'/>x</svg>",
                                        std::vector<std::string>{"face", "a"});
    ASSERT_TRUE(rooted.ok()) << rooted.error();
    // With the root listed, its child elements go, the unlisted group included, while the text
    // between them stays; from " <g><rect/></g> <rect id='a'/>x" only the two spaces and x remain.
    EXPECT_EQ(*rooted, "<svg id='face'>  x</svg>");
}

TEST(RemoveElements, RefusesTextThatDoesNotParse) {
    const auto result = remove_elements("<svg><g></svg>", std::vector<std::string>{});
    ASSERT_FALSE(result.ok());
    // A parse failure comes back as an error whose message starts with a fixed prefix, not as the
    // input returned unchanged.
    EXPECT_TRUE(result.error().starts_with("Failed to parse SVG: ")) << result.error();
}

// Elements written through entity references share the reference's range in the source.
TEST(RemoveElements, KeepsWhatAnEntityWritesBesideACutElement) {
    // The entity two writes two rects, g wraps two in a group, and one's whole expansion is a
    // single rect, so each case cuts part or all of what a single reference writes.
    const std::string two =
        "<!DOCTYPE svg [ <!ENTITY two \"<rect id='a' width='5' height='5'/><rect id='b' x='6' "
        "width='5' height='5'/>\"> <!ENTITY g \"<g id='g'>&two;</g>\"> <!ENTITY one "
        "\"<rect id='a'/>\"> ]>\n";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> ids;
        std::string expected;
    };
    // Where a reference writes a cut element, the expected output holds the reference's expansion
    // without that element, or nothing when nothing is left. Each use of a reference written twice
    // is treated alike.
    const std::vector<Case> cases = {
        {"the neighbour stays", "&two;", {"a"}, "<rect id='b' x='6' width='5' height='5'/>"},
        {"both go", "&two;", {"a", "b"}, ""},
        {"a reference used twice", "&two;<circle/>&two;", {"a"},
         "<rect id='b' x='6' width='5' height='5'/><circle/>"
         "<rect id='b' x='6' width='5' height='5'/>"},
        {"nested references", "&g;", {"b"}, "<g id='g'><rect id='a' width='5' height='5'/></g>"},
        {"an element that is the whole expansion", "&one;<rect id='c'/>", {"a"},
         "<rect id='c'/>"},
        {"the group written by a reference", "&g;<rect id='c'/>", {"g"}, "<rect id='c'/>"},
    };
    for (const Case& c : cases) {
        const std::string svg = two + face(c.body);
        const auto removed = remove_elements(svg, c.ids);
        ASSERT_TRUE(removed.ok()) << c.name << ": " << removed.error();
        EXPECT_EQ(*removed, two + face(c.expected)) << c.name;
    }
}

TEST(GlyphIds, TenIdsInDigitOrder) {
    const std::vector<std::string> ids = glyph_ids("digit");
    // glyph_ids appends _0 to _9 to the given prefix, so index i holds digit i.
    ASSERT_EQ(ids.size(), 10u);
    EXPECT_EQ(ids.front(), "digit_0");
    EXPECT_EQ(ids[5], "digit_5");
    EXPECT_EQ(ids.back(), "digit_9");
}

}  // namespace
}  // namespace vantorell::svg
