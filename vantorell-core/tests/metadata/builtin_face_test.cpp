// The built-in face's metadata, read by the parser that every run uses.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "assets/brimcove_svg.h"
#include "log/capture.h"
#include "metadata/metadata_parser.h"

namespace vantorell {
namespace {

// Views the embedded asset's bytes as text without copying them.
std::string_view builtin_face() {
    return {reinterpret_cast<const char*>(assets::brimcove_svg.data()), assets::brimcove_svg.size()};
}

TEST(BuiltinFaceMetadata, ParsesWithoutAnyWarning) {
    log::LogCapture capture;
    // Parsed with no settings; the capture collects whatever the parser logs, and it must hold no
    // warning and no error.
    const auto metadata = parse_metadata(builtin_face(), SettingsMap{});
    ASSERT_TRUE(metadata.ok()) << metadata.error();
    EXPECT_EQ(capture.messages(log::Level::Warn), std::vector<std::string>{});
    EXPECT_EQ(capture.messages(log::Level::Error), std::vector<std::string>{});

    struct Rotation {
        const char* id;
        const char* angle;
    };
    const Rotation rotations[] = {
        {"hour_hand", "$hour * 30 + $minute * 0.5"},
        {"minute_hand", "$minute * 6 + $second * 0.1"},
        {"second_hand", "$second * 6"},
        {"glass", "0"},
    };
    // Four elements in file order, each rotated by its formula, with neither center nor pivot
    // given.
    ASSERT_EQ(metadata->elements.size(), std::size(rotations));
    for (std::size_t i = 0; i < std::size(rotations); ++i) {
        const ClockElement& element = metadata->elements[i];
        EXPECT_EQ(element.id, rotations[i].id) << i;
        const auto* rotate = element.transform.rotate();
        ASSERT_NE(rotate, nullptr) << element.id;
        EXPECT_EQ(rotate->angle_expr.source(), rotations[i].angle) << element.id;
        EXPECT_EQ(rotate->center, std::nullopt) << element.id;
        EXPECT_EQ(rotate->pivot, std::nullopt) << element.id;
    }

    struct Action {
        StyleKind kind;
        std::vector<std::string> ids;
        const char* value;
    };
    // Five style actions in file order, each with the element ids it applies to and its formula;
    // none of them has a fade.
    const Action actions[] = {
        {StyleKind::show(), {"glass"}, "$glass"},
        {StyleKind::show(), {"second_hand"}, "$seconds"},
        {StyleKind::show(), {"ring", "ring_light"}, "$ring"},
        {StyleKind::fill(), {"ring_fire", "arrow_outer_fire", "arrow_inner_fire", "ring_light"},
         "$color1"},
        {StyleKind::fill(), {"ring_shine", "arrow_outer_shine", "arrow_inner_shine"}, "$color2"},
    };
    ASSERT_EQ(metadata->style_actions.size(), std::size(actions));
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        const StyleAction& action = metadata->style_actions[i];
        EXPECT_EQ(action.kind, actions[i].kind) << i;
        EXPECT_EQ(action.ids, actions[i].ids) << i;
        EXPECT_EQ(action.value.source(), actions[i].value) << i;
        EXPECT_EQ(action.fade, std::nullopt) << i;
    }
    ASSERT_TRUE(metadata->size.has_value());
    EXPECT_EQ(metadata->size->source(), "$size");
    // Neither the style formulas nor the size formula count as depending on the time.
    EXPECT_FALSE(metadata->style_needs_time());
}

}  // namespace
}  // namespace vantorell
