#pragma once

// An image of 8-bit RGBA pixels premultiplied by alpha, rows top to bottom, packed
// (a row is exactly width * 4 bytes); at least 1 x 1 and fully transparent when new.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantorell {

class Pixmap {
public:
    // Nothing when a side is 0, the width is 2^29 or more, or the size cannot be addressed.
    static std::optional<Pixmap> create(std::uint32_t width, std::uint32_t height) {
        if (width == 0 || height == 0 || width >= (1u << 29)) return std::nullopt;
        const std::uint64_t bytes = std::uint64_t{width} * height * 4;
        if (bytes > std::uint64_t{SIZE_MAX} / 2) return std::nullopt;
        return Pixmap(width, height);
    }

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::size_t stride() const { return std::size_t{width_} * 4; }
    std::span<std::uint8_t> data() { return pixels_; }
    std::span<const std::uint8_t> data() const { return pixels_; }

private:
    Pixmap(std::uint32_t width, std::uint32_t height)
        : width_(width), height_(height), pixels_(std::size_t{width} * height * 4, 0) {}
    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace vantorell
