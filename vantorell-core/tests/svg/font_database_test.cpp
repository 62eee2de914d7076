// The only tests of this area that lay out text: the font database is built once per process,
// so no other test may parse a text with text elements.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "log/capture.h"
#include "svg/font_database.h"
#include "svg/rasterize.h"

namespace vantorell::svg {
namespace {

std::string text_drawing(const std::string& family) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='30'>"
           "<text x='2' y='24' font-size='20' font-family='" +
           family + "'>Wg<tspan>12</tspan></text></svg>";
}

// Each build of the font database logs one debug line of this form, so the count of matching lines
// is the number of builds seen by the capture.
long font_lines(const log::LogCapture& capture) {
    const auto messages = capture.messages(log::Level::Debug);
    return std::count_if(messages.begin(), messages.end(), [](const std::string& m) {
        return m.starts_with("Loaded system fonts: ") && m.ends_with(" faces");
    });
}

// Looks only at the alpha byte of each RGBA pixel, starting at index 3 and stepping by 4. An empty
// pixmap gives false.
bool opaque_anywhere(const Pixmap& pixmap) {
    for (std::size_t i = 3; i < pixmap.data().size(); i += 4) {
        if (pixmap.data()[i] != 0) return true;
    }
    return false;
}

TEST(FontDatabase, BuiltOnceForTheFirstTextWithTextElements) {
    log::LogCapture capture;
    // Neither a drawing without text nor a text parsed without fonts may build the database, so
    // the count must still be 0 afterwards.
    ASSERT_TRUE(parse_svg("<svg xmlns='http://www.w3.org/2000/svg'><g/></svg>").ok());
    ASSERT_TRUE(parse_svg_without_fonts(text_drawing("serif")).ok());
    EXPECT_EQ(font_lines(capture), 0);

    // Eight threads parse at once, each drawing holding only a bare tspan. Exactly one build must
    // happen, so the build is shared across threads and a tspan alone is enough to trigger it.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([] {
            auto tree = parse_svg("<svg xmlns='http://www.w3.org/2000/svg'><tspan/></svg>");
            EXPECT_TRUE(tree.ok());
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(font_lines(capture), 1);
    EXPECT_GT(shared_font_database()->face_count(), 0u);

    // A later text with text elements reuses the database already built, so the count stays at 1.
    ASSERT_TRUE(parse_svg(text_drawing("serif")).ok());
    EXPECT_EQ(font_lines(capture), 1);
}

TEST(FontDatabase, TextIsDrawnAndGenericFamiliesPreferTheNamedFaces) {
    const auto drawn = rasterize_svg(text_drawing("serif"), 120, 30);
    ASSERT_TRUE(drawn.ok());
    EXPECT_TRUE(opaque_anywhere(*drawn));

    const auto without_fonts = parse_svg_without_fonts(text_drawing("serif"));
    ASSERT_TRUE(without_fonts.ok());
    EXPECT_FALSE(without_fonts->bounding_box("x").has_value());

    // Where the metric-compatible faces are installed, each generic family draws exactly as
    // the face it maps to.
    const struct {
        const char* generic;
        const char* face;
    } families[] = {{"serif", "Times New Roman"},
                    {"sans-serif", "Arial"},
                    {"monospace", "Courier New"}};
    // Each generic family and its named face are rasterized at the same size and compared byte for
    // byte.
    for (const auto& family : families) {
        const auto generic = rasterize_svg(text_drawing(family.generic), 120, 30);
        const auto named = rasterize_svg(text_drawing(family.face), 120, 30);
        ASSERT_TRUE(generic.ok() && named.ok());
        EXPECT_TRUE(std::equal(generic->data().begin(), generic->data().end(),
                               named->data().begin()))
            << family.generic;
    }
    // Serif and sans-serif must give different pixels, so the generic families do not all fall
    // back to one face.
    const auto serif = rasterize_svg(text_drawing("serif"), 120, 30);
    const auto sans = rasterize_svg(text_drawing("sans-serif"), 120, 30);
    EXPECT_FALSE(std::equal(serif->data().begin(), serif->data().end(), sans->data().begin()));
}

}  // namespace
}  // namespace vantorell::svg
