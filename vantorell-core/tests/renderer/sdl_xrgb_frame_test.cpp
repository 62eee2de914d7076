// The 0x00RRGGBB frame over SDL surfaces of every pixel format a window may have: what is
// drawn lands in the surface's own format, in its own rows, and a format SDL cannot convert
// into is refused untouched.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/sdl_xrgb_frame.h"

namespace vantorell::renderer {
namespace {

// Tests SdlXrgbFrame's begin and finish pair against SDL surfaces that wrap a Target's own
// guard-filled bytes. When begin hands back a buffer marked xrgb, the test writes a colour pattern
// as 32-bit 0x00RRGGBB values and calls finish. It then decodes each surface pixel through the
// format's masks or palette and compares it, within the precision of that format's channels, with
// what was drawn, checking that the row padding and tail guards are still intact. When begin
// refuses a format, finish must still succeed and every byte must still be a guard byte. The last
// test reuses one frame across surfaces of changing size and format.
constexpr std::array<std::uint32_t, 9> COLOURS = {
    0x000000, 0xe0e0e0, 0xa0a0a0, 0xffffff, 0xff0000, 0x00ff00, 0x0000ff, 0x123456, 0xfedcba,
};
// Every byte of a Target starts as this value, so any byte a conversion never writes can be found
// afterwards.
constexpr std::uint8_t GUARD = 0xAB;
constexpr int PADDING = 8;  // bytes behind each row

// The index (x + 2y) mod 9 shifts each row by two colours. For example, (1, 1) gives index 3,
// which is white, and (5, 2) gives index 0, which is black.
std::uint32_t colour_at(std::uint32_t x, std::uint32_t y) {
    return COLOURS[(x + 2 * y) % COLOURS.size()];
}

// A surface over bytes of our own, with padded rows and guard bytes behind the last.
struct Target {
    Target(std::uint32_t format, int width, int height) {
        const int bits = SDL_BITSPERPIXEL(format);
        // Formats below 8 bits pack several pixels into a byte, so the row length is rounded up.
        // With 7 pixels at 1 bit this is (7 + 7) / 8 = 1 byte; at 4 bits it is (28 + 7) / 8 = 4
        // bytes.
        row_bytes = bits < 8 ? (width * bits + 7) / 8 : width * SDL_BYTESPERPIXEL(format);
        pitch = row_bytes + PADDING;
        // The 16 extra bytes after the last row act as a tail guard for writes past the end.
        bytes.assign(static_cast<std::size_t>(pitch * height + 16), GUARD);
        // SDL keeps a pointer to bytes rather than a copy, so bytes must outlive the surface.
        surface.reset(SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), width, height, bits,
                                                         pitch, format));
        if (surface && surface->format->palette) {
            // The colours drawn, and white for every other entry.
            std::vector<SDL_Color> palette(COLOURS.size());
            std::transform(COLOURS.begin(), COLOURS.end(), palette.begin(), [](std::uint32_t c) {
                return SDL_Color{static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
                                 static_cast<Uint8>(c), 255};
            });
            // Palettes can have fewer entries than the nine colours (INDEX1 has 2), so only as
            // many entries as fit are set.
            const int entries = std::min<int>(surface->format->palette->ncolors,
                                              static_cast<int>(palette.size()));
            SDL_SetPaletteColors(surface->format->palette, palette.data(), 0, entries);
        }
    }

    // The colour at (x, y), decoded by the format's masks or palette.
    SDL_Color pixel(int x, int y) const {
        const SDL_PixelFormat& format = *surface->format;
        const int size = format.BytesPerPixel;
        const std::uint8_t* at = bytes.data() + y * pitch + x * size;
        std::uint32_t value = 0;
        // The pixel's bytes are put together with the lowest-addressed byte least significant.
        for (int i = 0; i < size; ++i) value |= std::uint32_t{at[i]} << (8 * i);
        // For palette formats the value is an index into the palette.
        if (format.palette) return format.palette->colors[value];
        const auto channel = [value](std::uint32_t mask) -> Uint8 {
            // A channel with no mask, such as alpha in XRGB formats, reads as fully opaque.
            if (mask == 0) return 255;
            // This is the channel's largest raw value. For example, RGB565 red has mask 0xF800, so
            // it shifts by 11 and the largest value is 31; a raw 31 scales to 255.
            const std::uint32_t most = mask >> std::countr_zero(mask);
            return static_cast<Uint8>(((value & mask) >> std::countr_zero(mask)) * 255 / most);
        };
        return {channel(format.Rmask), channel(format.Gmask), channel(format.Bmask),
                channel(format.Amask)};
    }
    // Checks the padding after every row and the 16 tail bytes. The pixel bytes themselves are
    // checked by expect_colours.
    bool guards_intact() const {
        for (int y = 0; y < surface->h; ++y) {
            for (int i = row_bytes; i < pitch; ++i) {
                if (bytes[static_cast<std::size_t>(y * pitch + i)] != GUARD) return false;
            }
        }
        return std::all_of(bytes.end() - 16, bytes.end(),
                           [](std::uint8_t b) { return b == GUARD; });
    }
    // Used after a refusal: not a single byte, pixel or padding, may have been written.
    bool untouched() const {
        return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == GUARD; });
    }

    // bytes is declared before surface, so the surface is destroyed first while its pixels still
    // exist.
    std::vector<std::uint8_t> bytes;
    int row_bytes = 0;
    int pitch = 0;
    SdlSurfacePtr surface;
};

// Writes each colour as a native 32-bit value. Rows are buffer.pitch bytes apart, which may be
// more than width * 4.
void draw(const PixelBuffer& buffer) {
    for (std::uint32_t y = 0; y < buffer.height; ++y) {
        for (std::uint32_t x = 0; x < buffer.width; ++x) {
            const std::uint32_t colour = colour_at(x, y);
            std::memcpy(buffer.pixels + y * buffer.pitch + x * 4, &colour, 4);
        }
    }
}

// Each channel as near to the colour drawn as the format's bits for it allow (SDL maps onto
// a palette through 3-3-2 bits), alpha opaque.
void expect_colours(const Target& target) {
    const SDL_PixelFormat& format = *target.surface->format;
    // The allowed error is 1 << (8 - bits). A 5-bit channel may be off by less than 8; an 8-bit
    // channel, needing a difference below 1, must match exactly.
    const auto tolerance = [&](std::uint32_t mask, int palette_bits) {
        // Palette formats are judged by the 3-3-2 bits SDL maps through, not by their (zero)
        // masks.
        const int bits = format.palette ? palette_bits : std::popcount(mask);
        return 1 << std::max(0, 8 - bits);
    };
    for (int y = 0; y < target.surface->h; ++y) {
        for (int x = 0; x < target.surface->w; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const std::uint32_t want = colour_at(x, y);
            const SDL_Color got = target.pixel(x, y);
            const int r = want >> 16 & 0xff, g = want >> 8 & 0xff, b = want & 0xff;
            EXPECT_LT(std::abs(got.r - r), tolerance(format.Rmask, 3));
            EXPECT_LT(std::abs(got.g - g), tolerance(format.Gmask, 3));
            EXPECT_LT(std::abs(got.b - b), tolerance(format.Bmask, 2));
            // Every format must read back as opaque, including those with an alpha channel.
            EXPECT_EQ(got.a, 255);
        }
    }
    EXPECT_TRUE(target.guards_intact());
}

TEST(SdlXrgbFrame, EachFormatGetsTheColoursDrawnOrIsRefusedUntouched) {
    // ConvertsOrRefused accepts either outcome; Converts and Refused each reject the other branch.
    enum Expect { Converts, Refused, ConvertsOrRefused };
    const struct {
        std::uint32_t format;
        Expect expect;
    } cases[] = {
        {SDL_PIXELFORMAT_XRGB8888, Converts},  // 24- and 32-bit X displays
        {SDL_PIXELFORMAT_RGB565, Converts},    // 16-bit
        {SDL_PIXELFORMAT_RGB555, Converts},    // 15-bit
        {SDL_PIXELFORMAT_BGR565, Converts},
        {SDL_PIXELFORMAT_RGB24, Converts},
        {SDL_PIXELFORMAT_BGR24, Converts},
        {SDL_PIXELFORMAT_XBGR8888, Converts},
        {SDL_PIXELFORMAT_BGRX8888, Converts},
        {SDL_PIXELFORMAT_ARGB8888, Converts},
        {SDL_PIXELFORMAT_RGBA8888, Converts},
        {SDL_PIXELFORMAT_ARGB1555, Converts},
        {SDL_PIXELFORMAT_ARGB2101010, Converts},  // 30-bit
        {SDL_PIXELFORMAT_INDEX8, Converts},
        // SDL 2.26 gives every colour one value here; a later SDL may convert it.
        {SDL_PIXELFORMAT_RGB332, ConvertsOrRefused},
        {SDL_PIXELFORMAT_INDEX1MSB, Refused},
        {SDL_PIXELFORMAT_INDEX4LSB, Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetPixelFormatName(c.format));
        // The width of 7 is odd, so packed formats do not fill whole words and row padding
        // matters.
        Target target(c.format, 7, 3);
        ASSERT_TRUE(target.surface) << SDL_GetError();
        SdlXrgbFrame frame;
        auto buffer = frame.begin(target.surface.get());
        ASSERT_TRUE(buffer.ok()) << buffer.error();
        // The size is reported even when the format is refused.
        ASSERT_EQ(buffer->width, 7u);
        ASSERT_EQ(buffer->height, 3u);
        // A refused format gets no drawing. Finishing must still succeed and leave the surface's
        // bytes as they were.
        if (!buffer->xrgb) {
            EXPECT_NE(c.expect, Converts);
            EXPECT_TRUE(frame.finish().ok());
            EXPECT_TRUE(target.untouched());
            continue;
        }
        EXPECT_NE(c.expect, Refused);
        // The buffer must hold at least 7 pixels of 4 bytes per row; it may be padded.
        ASSERT_GE(buffer->pitch, 7u * 4);
        draw(*buffer);
        ASSERT_TRUE(frame.finish().ok()) << SDL_GetError();
        expect_colours(target);
    }
    // A null surface is an error from begin, not a refusal.
    SdlXrgbFrame frame;
    EXPECT_FALSE(frame.begin(nullptr).ok());
}

// For XRGB8888 no intermediate buffer is used: the pointer and the pitch (row bytes plus the 8
// padding bytes, 36) are the surface's own.
TEST(SdlXrgbFrame, AnXrgbSurfaceIsDrawnIntoDirectly) {
    Target target(SDL_PIXELFORMAT_XRGB8888, 7, 3);
    SdlXrgbFrame frame;
    auto buffer = frame.begin(target.surface.get());
    ASSERT_TRUE(buffer.ok()) << buffer.error();
    EXPECT_EQ(buffer->pixels, target.bytes.data());
    EXPECT_EQ(buffer->pitch, static_cast<std::size_t>(target.pitch));
}

// One frame follows surfaces that grow, shrink and change format, with a refused format in
// between. Each later surface must still convert correctly.
TEST(SdlXrgbFrame, FollowsTheSurfacesSizeAndFormatFromFrameToFrame) {
    const struct {
        std::uint32_t format;
        int width, height;
        bool converts;
    } frames[] = {
        {SDL_PIXELFORMAT_RGB565, 7, 3, true},    {SDL_PIXELFORMAT_RGB565, 5, 4, true},
        {SDL_PIXELFORMAT_XRGB8888, 5, 4, true},  {SDL_PIXELFORMAT_RGB565, 9, 2, true},
        {SDL_PIXELFORMAT_INDEX1MSB, 9, 2, false}, {SDL_PIXELFORMAT_RGB24, 9, 2, true},
    };
    SdlXrgbFrame frame;
    for (const auto& f : frames) {
        SCOPED_TRACE(std::string(SDL_GetPixelFormatName(f.format)) + " " +
                     std::to_string(f.width) + "x" + std::to_string(f.height));
        Target target(f.format, f.width, f.height);
        auto buffer = frame.begin(target.surface.get());
        ASSERT_TRUE(buffer.ok()) << buffer.error();
        EXPECT_EQ(buffer->width, static_cast<std::uint32_t>(f.width));
        EXPECT_EQ(buffer->height, static_cast<std::uint32_t>(f.height));
        // Only INDEX1MSB is expected to be refused here; conversion must resume for the RGB24
        // surface after it.
        ASSERT_EQ(buffer->xrgb, f.converts);
        if (!f.converts) continue;
        draw(*buffer);
        ASSERT_TRUE(frame.finish().ok()) << SDL_GetError();
        expect_colours(target);
    }
}

}  // namespace
}  // namespace vantorell::renderer
