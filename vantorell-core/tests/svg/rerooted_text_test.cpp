#include "svg/rerooted_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorell::svg {
namespace {

constexpr std::string_view OPEN =
    "<vantorell-held:svg xmlns:vantorell-held=\"http://www.w3.org/2000/svg\">";
constexpr std::string_view CLOSE = "</vantorell-held:svg>";
constexpr std::string_view NO_CLIP = "overflow:visible!important";

std::string rerooted(const std::string& text, HeldCorner corner = HeldCorner::TopLeft) {
    const auto root = find_root_tag(text);
    if (!root.ok()) {
        ADD_FAILURE() << root.error();
        return {};
    }
    return rerooted_text(text, *root, corner, 12.5, -40, 200, 100);
}

// The document element is nested in the wrapper with the held corner's offset and the
// drawing's size, its own values of those replaced, its style kept and told not to clip;
// everything else stays as written, the prolog and what follows the element included.
TEST(RerootedText, NestsTheDocumentElementWhereTheHeldCornerPutsIt) {
    const std::string attributes =
        " x=\"-12.5\" y=\"40\" width=\"200\" height=\"100\" style=\"" + std::string(NO_CLIP) + "\"";
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"bare", "<svg xmlns='http://www.w3.org/2000/svg'><g/></svg>",
         std::string(OPEN) + "<svg" + attributes +
             " xmlns='http://www.w3.org/2000/svg'><g/></svg>" + std::string(CLOSE)},
        {"own place and size replaced, style kept",
         "<svg x='3' width=\"50%\" style='fill:red' height='1in' y='9'><g/></svg>",
         std::string(OPEN) + "<svg x='-12.5' width=\"200\" style='fill:red;" +
             std::string(NO_CLIP) + "' height='100' y='40'><g/></svg>" + std::string(CLOSE)},
        {"prolog, entities and trailing comment stay outside",
         "<?xml version='1.0'?>\n<!DOCTYPE svg [<!ENTITY d '<g/>'>]>\n<svg viewBox='0 0 2 1'"
         ">&d;</svg>\n<!-- end -->",
         "<?xml version='1.0'?>\n<!DOCTYPE svg [<!ENTITY d '<g/>'>]>\n" + std::string(OPEN) +
             "<svg" + attributes + " viewBox='0 0 2 1'>&d;</svg>" + std::string(CLOSE) +
             "\n<!-- end -->"},
        {"prefixed document element", "<s:svg xmlns:s='http://www.w3.org/2000/svg'/>",
         std::string(OPEN) + "<s:svg" + attributes + " xmlns:s='http://www.w3.org/2000/svg'/>" +
             std::string(CLOSE)},
        {"a '>' inside a value", "<svg data-x='a>b' height='7'></svg>",
         std::string(OPEN) + "<svg x=\"-12.5\" y=\"40\" width=\"200\" style=\"" +
             std::string(NO_CLIP) + "\" data-x='a>b' height='100'></svg>" + std::string(CLOSE)},
    };
    for (const Case& c : cases) EXPECT_EQ(rerooted(c.text), c.expected) << c.name;

    // The far corner: the document element then ends where the viewport does.
    EXPECT_EQ(rerooted("<svg/>", HeldCorner::BottomRight),
              std::string(OPEN) + "<vantorell-held:svg x=\"100%\" y=\"100%\" style=\"" +
                  std::string(NO_CLIP) + "\"><svg" + attributes + "/>" + std::string(CLOSE) +
                  std::string(CLOSE));
}

TEST(RerootedText, OnlyAnSvgDocumentElementIsRerooted) {
    for (const std::string text : {"<g xmlns='http://www.w3.org/2000/svg'/>",
                                   "<svg xmlns='urn:other'/>", "not xml"}) {
        EXPECT_FALSE(find_root_tag(text).ok()) << text;
    }
}

}  // namespace
}  // namespace vantorell::svg
