// Faces with many tags parse in time and memory that grow with the face, not faster.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "metadata/formula/compiled_formula.h"
#include "metadata/metadata_parser.h"
#include "many_tags.h"

namespace vantorell {
namespace {

using testing::many_tags;

std::string declared_options(int count) {
    std::string options;
    for (int i = 0; i < count; ++i) {
        options += "<option name='o" + std::to_string(i) + "' value='" + std::to_string(i) + "'/>";
    }
    return options;
}

const OptionVariables* variables_of(const ValueExpression& expression) {
    const auto* compiled = dynamic_cast<const CompiledFormula*>(expression.formula().get());
    return compiled ? compiled->variables().get() : nullptr;
}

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

}  // namespace
}  // namespace vantorell
