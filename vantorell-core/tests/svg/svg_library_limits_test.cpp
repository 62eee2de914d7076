// The SVG library's own limits, where the README says they lie: a tag of 10 MB (a large
// embedded image) and elements nested more than 256 levels below the root are refused; just
// short of them a face reads.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "svg/render_tree.h"

namespace vantorell::svg {
namespace {

constexpr const char* kOpen = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";

// An image whose tag is `bytes` long: a PNG's data URL padded with blanks to that length.
std::string face_with_image_tag(std::size_t bytes) {
    const std::string start =
        "<image width='10' height='10' href='data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
    const std::string end = "'/>";
    return kOpen + start + std::string(bytes - start.size() - end.size(), ' ') + end + "</svg>";
}

// A rectangle `levels` levels below the root element, inside groups.
std::string face_nested(std::size_t levels) {
    std::string text = kOpen;
    for (std::size_t i = 1; i < levels; ++i) text += "<g>";
    text += "<rect width='10' height='10'/>";
    for (std::size_t i = 1; i < levels; ++i) text += "</g>";
    return text + "</svg>";
}

TEST(SvgLibraryLimits, FacesBeyondThemAreRefusedAndFacesShortOfThemRead) {
    struct Case {
        const char* limit;
        std::function<std::string(std::size_t)> face;
        std::size_t read;     // short of the limit
        std::size_t refused;  // beyond it
        const char* reason;   // in the library's message
    };
    const std::vector<Case> cases = {
        // Where between the two a tag is refused depends on how the library reads the text
        // in chunks; 10 MB and more never read.
        {"a 10 MB tag", face_with_image_tag, 9'990'000, 10'000'000, "XML parse error"},
        {"nesting beyond 256 levels", face_nested, 256, 257,
         "Excessive depth in document: 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const auto read = parse_svg_without_fonts(c.face(c.read));
        EXPECT_TRUE(read.ok()) << read.error();
        for (const auto& parse : {parse_svg, parse_svg_without_fonts}) {
            const auto refused = parse(c.face(c.refused));
            ASSERT_FALSE(refused.ok());
            EXPECT_NE(refused.error().find(c.reason), std::string::npos) << refused.error();
            // The library ends its message with a line break; a log line shows none.
            EXPECT_FALSE(refused.error().ends_with('\n')) << refused.error();
        }
    }
}

}  // namespace
}  // namespace vantorell::svg
