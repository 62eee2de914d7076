// Faces with many tags parse in time and memory that grow with the face, not faster.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "metadata/formula/compiled_formula.h"
#include "metadata/marker_phase.h"
#include "metadata/metadata_parser.h"
#include "many_tags.h"

namespace vantorell {
namespace {

using testing::many_tags;

// Declares options o0 to o(count-1), each valued at its own index, so $o299 reads 299.
std::string declared_options(int count) {
    std::string options;
    for (int i = 0; i < count; ++i) {
        options += "<option name='o" + std::to_string(i) + "' value='" + std::to_string(i) + "'/>";
    }
    return options;
}

// Reaches the option table behind a formula. It gives null when the formula is not a
// CompiledFormula, which the test then rejects.
const OptionVariables* variables_of(const ValueExpression& expression) {
    const auto* compiled = dynamic_cast<const CompiledFormula*>(expression.formula().get());
    return compiled ? compiled->variables().get() : nullptr;
}

// Runs once with the 10000 text tags written out and once through nested entities. Collecting each
// formula's table pointer in a set must give one non-null table of 300 options.
TEST(ManyTags, TheFormulasOfAFaceShareOneCopyOfItsOptions) {
    for (const bool through_entities : {false, true}) {
        const std::string svg = many_tags(declared_options(300),
                                          "<text id='d' value='$o299 + $hour'/>", 10000,
                                          through_entities);
        const auto metadata = parse_metadata(svg, {});
        ASSERT_TRUE(metadata.ok()) << metadata.error();
        ASSERT_EQ(metadata->elements.size(), 10000u);
        std::set<const OptionVariables*> copies;
        for (const ClockElement& element : metadata->elements) {
            copies.insert(variables_of(element.transform.text()->value_expr));
        }
        ASSERT_EQ(copies.size(), 1u) << through_entities;
        ASSERT_NE(*copies.begin(), nullptr);
        EXPECT_EQ((*copies.begin())->list.size(), 300u);
        // What the formulas read is unchanged.
        EXPECT_EQ(metadata->elements[9999].transform.text()->value_expr.number({2, 0, 0, 0}),
                  301.0f);
    }
}

// Counts the nodes of the parsed XML, or gives 0 if it does not parse; this sets the bound on
// nodes walked.
std::size_t node_count(const std::string& svg) {
    const auto document = xml::Document::parse(svg);
    return document.ok() ? document->size() : 0;
}

// The elements of a parsed face as the tag walk leaves them, before the marker phase.
std::vector<ClockElement> unresolved(const ClockMetadata& metadata) {
    // Clears each rotate's centre on a copy, so resolve_markers has to find it again; sprite glyph
    // positions are left as they are.
    std::vector<ClockElement> elements = metadata.elements;
    for (ClockElement& element : elements) {
        if (auto* rotate = element.transform.rotate()) rotate->center.reset();
    }
    return elements;
}

// The three single-pivot cases share marker p across 10000 rotates and expect one measurement. The
// thousand-pivot case has 1000 distinct circles, each measured once. Every centre comes out as the
// circles' cx and cy of 180.
TEST(ManyTags, EachMarkerIsMeasuredOnceAndLookupsDoNotWalkTheFace) {
    struct Case {
        const char* name;
        std::string svg;
        std::size_t markers;
    };
    std::string circles;
    std::string rotates;
    for (int i = 0; i < 1000; ++i) {
        circles += "<circle id='p" + std::to_string(i) + "' cx='180' cy='180' r='2'/>";
        rotates += "<rotate id='h' value='$second * 6' pivot='p" + std::to_string(i) + "'/>";
    }
    const std::string hand = "<g id='h'><rect width='4' height='90'/></g>";
    const std::string pivot = "<circle id='p' cx='180' cy='180' r='2'/>";
    // A mask elsewhere makes each box look at what its marker draws through.
    const std::string masked = "<mask id='m'><rect width='360' height='360' fill='#fff'/></mask>"
                               "<g mask='url(#m)'><rect width='9' height='9'/></g>" + pivot;
    const std::string one_pivot = "<rotate id='h' value='$second * 6' pivot='p'/>";
    // The entity cases blow up from little text, and the mask case puts a masked group beside the
    // marker.
    const std::vector<Case> cases = {
        {"one pivot, written out", many_tags("", one_pivot, 10000, false, hand + pivot), 1},
        {"one pivot, through entities", many_tags("", one_pivot, 10000, true, hand + pivot), 1},
        {"one pivot beside a mask", many_tags("", one_pivot, 10000, true, hand + masked), 1},
        {"a thousand pivots", many_tags("", rotates, 1, false, hand + circles), 1000},
    };
    for (const Case& c : cases) {
        const auto metadata = parse_metadata(c.svg, {});
        ASSERT_TRUE(metadata.ok()) << c.name << ": " << metadata.error();
        for (const ClockElement& element : metadata->elements) {
            ASSERT_EQ(element.transform.rotate()->center, (DrawingPoint{180, 180})) << c.name;
        }
        // Reruns the marker phase on the cleared elements with a counter that records markers
        // measured and nodes walked.
        std::vector<ClockElement> elements = unresolved(*metadata);
        MarkerPhaseWork work;
        ASSERT_TRUE(resolve_markers(c.svg, elements, work).ok()) << c.name;
        EXPECT_EQ(work.markers_measured, c.markers) << c.name;
        // The index and the document's facts once, then a few nodes a marker.
        EXPECT_LE(work.nodes_walked, 2 * node_count(c.svg) + 8 * c.markers) << c.name;
    }
}

}  // namespace
}  // namespace vantorell
