#include "svg/rerooted_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorell::svg {
namespace {

// The wrappers compose nothing and clip nothing, whatever the face's rules for <svg> say.
const std::string WRAPPER_STYLE =
    "overflow:visible!important;opacity:1!important;filter:none!important;"
    "mask:none!important;clip-path:none!important;mix-blend-mode:normal!important;"
    "isolation:auto!important;transform:none!important";
const std::string OPEN = "<vantorell-held:svg xmlns:vantorell-held=\"http://www.w3.org/2000/svg\" "
                         "style=\"" + WRAPPER_STYLE + "\">";
const std::string MOVED = "<vantorell-held:svg x=\"-12.5\" y=\"40\" style=\"" + WRAPPER_STYLE +
                          "\">";
const std::string FAR_CORNER = "<vantorell-held:svg x=\"100%\" y=\"100%\" style=\"" +
                               WRAPPER_STYLE + "\">";
const std::string CLOSE = "</vantorell-held:svg>";
// The document element clips nothing and loses its mask.
const std::string ROOT_STYLE = "overflow:visible!important;mask:none!important";

std::string rerooted(const std::string& text, HeldCorner corner = HeldCorner::TopLeft) {
    const auto root = find_root_tag(text);
    if (!root.ok()) {
        ADD_FAILURE() << root.error();
        return {};
    }
    return rerooted_text(text, *root, corner, 12.5, -40, 200, 100);
}

// The document element is nested at the origin of a wrapper moved by the held corner's offset,
// with the drawing's size, its own values of those replaced, its style kept and told not to
// clip; everything else stays as written, the prolog and what follows the element included.
TEST(RerootedText, NestsTheDocumentElementWhereTheHeldCornerPutsIt) {
    const std::string attributes =
        " x=\"0\" y=\"0\" width=\"200\" height=\"100\" style=\"" + ROOT_STYLE + "\"";
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"bare", "<svg xmlns='http://www.w3.org/2000/svg'><g/></svg>",
         OPEN + MOVED + "<svg" + attributes + " xmlns='http://www.w3.org/2000/svg'><g/></svg>" +
             CLOSE + CLOSE},
        {"own place and size replaced, style kept",
         "<svg x='3' width=\"50%\" style='fill:red' height='1in' y='9'><g/></svg>",
         OPEN + MOVED + "<svg x='0' width=\"200\" style='fill:red;" + ROOT_STYLE +
             "' height='100' y='0'><g/></svg>" + CLOSE + CLOSE},
        {"prolog, entities and trailing comment stay outside",
         "<?xml version='1.0'?>\n<!DOCTYPE svg [<!ENTITY d '<g/>'>]>\n<svg viewBox='0 0 2 1'"
         ">&d;</svg>\n<!-- end -->",
         "<?xml version='1.0'?>\n<!DOCTYPE svg [<!ENTITY d '<g/>'>]>\n" + OPEN + MOVED + "<svg" +
             attributes + " viewBox='0 0 2 1'>&d;</svg>" + CLOSE + CLOSE + "\n<!-- end -->"},
        {"prefixed document element", "<s:svg xmlns:s='http://www.w3.org/2000/svg'/>",
         OPEN + MOVED + "<s:svg" + attributes + " xmlns:s='http://www.w3.org/2000/svg'/>" +
             CLOSE + CLOSE},
        {"a '>' inside a value", "<svg data-x='a>b' height='7'></svg>",
         OPEN + MOVED + "<svg x=\"0\" y=\"0\" width=\"200\" style=\"" + ROOT_STYLE +
             "\" data-x='a>b' height='100'></svg>" + CLOSE + CLOSE},
    };
    for (const Case& c : cases) EXPECT_EQ(rerooted(c.text), c.expected) << c.name;

    // The far corner: the document element then ends where the viewport does.
    EXPECT_EQ(rerooted("<svg/>", HeldCorner::BottomRight),
              OPEN + FAR_CORNER + MOVED + "<svg" + attributes + "/>" + CLOSE + CLOSE + CLOSE);
}

// The document element's own declarations come last, so that they win over its style's
// important ones, unless that style ends where they would be taken into something else: a
// comment, a string, a url, a block or an escape. They then come first.
TEST(RerootedText, DeclarationsStandOnTheirOwnWhereverTheStyleEnds) {
    struct Case {
        std::string style;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"fill:red", true},
        {"", true},
        {"fill:red /* a */; stroke:blue", true},
        {"font-family:\"a;b\"", true},
        {"font-family:'it\\'s'", true},
        {"fill:url(#a;b)", true},
        {"fill:URL( \"#a)\" )", true},
        {"a{b:c} d[e] f(g)", true},
        {"fill:red\\;", true},       // an escaped semicolon, then nothing
        {"font-family:\"a\nb", true},  // a line ends a string
        {"fill:red /* open", false},
        {"font-family:\"open", false},
        {"font-family:'open\\'", false},
        {"fill:url(#open", false},
        {"fill:red; a{", false},
        {"a{b(c}", false},
        {"fill:red\\", false},
        {"fill:red /* a */ /", true},
    };
    for (const Case& c : cases) {
        std::string escaped;
        for (char ch : c.style) {
            if (ch == '"') escaped += "&quot;";
            else if (ch == '\n') escaped += "&#10;";
            else escaped += ch;
        }
        const std::string text = "<svg style=\"" + escaped + "\"/>";
        const std::string style =
            c.closed ? escaped + ";" + ROOT_STYLE : ROOT_STYLE + ";" + escaped;
        EXPECT_EQ(rerooted(text), OPEN + MOVED + "<svg x=\"0\" y=\"0\" width=\"200\" height=\"100\""
                                      " style=\"" + style + "\"/>" + CLOSE + CLOSE)
            << c.style;
    }
}

TEST(RerootedText, OnlyAnSvgDocumentElementIsRerooted) {
    for (const std::string text : {"<g xmlns='http://www.w3.org/2000/svg'/>",
                                   "<svg xmlns='urn:other'/>", "not xml"}) {
        EXPECT_FALSE(find_root_tag(text).ok()) << text;
    }
}

}  // namespace
}  // namespace vantorell::svg
