#pragma once

// What the message screen's tests share: a pixel surface that records what it is asked, and
// the fonts pinned to one known family.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "renderer/pixel_surface.h"

namespace vantorell::renderer::testing {

struct FakeSurfaceState {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizes;
    std::optional<std::string> refuse_resize;   // the error text of a refused size
    std::optional<std::string> present_error;
    // The buffer's shape: by default the last size asked for, packed, 0x00RRGGBB.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> buffer_size;
    std::size_t extra_pitch = 0;
    std::optional<std::size_t> pitch;
    bool xrgb = true;
    // The buffer's bytes, with guard bytes behind it; filled with GUARD when made.
    std::vector<std::uint8_t> bytes;
    int buffers = 0;
    int presents = 0;

    static constexpr std::uint8_t GUARD = 0xAB;
    static constexpr std::size_t GUARD_BYTES = 64;

    std::uint32_t buffer_width() const {
        return buffer_size ? buffer_size->first : (resizes.empty() ? 0 : resizes.back().first);
    }
    std::uint32_t buffer_height() const {
        return buffer_size ? buffer_size->second : (resizes.empty() ? 0 : resizes.back().second);
    }
    std::size_t buffer_pitch() const {
        return pitch ? *pitch : std::size_t{buffer_width()} * 4 + extra_pitch;
    }
    bool untouched() const {
        for (std::uint8_t b : bytes) {
            if (b != GUARD) return false;
        }
        return true;
    }
    // The pixel the buffer holds at (x, y).
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + y * buffer_pitch() + std::size_t{x} * 4, 4);
        return value;
    }
};

class FakeSurface final : public PixelSurface {
public:
    explicit FakeSurface(std::shared_ptr<FakeSurfaceState> state) : state_(std::move(state)) {}

    Result<void> resize(std::uint32_t width, std::uint32_t height) override {
        if (state_->refuse_resize) return make_error(*state_->refuse_resize);
        state_->resizes.emplace_back(width, height);
        return {};
    }
    Result<PixelBuffer> buffer() override {
        ++state_->buffers;
        FakeSurfaceState& s = *state_;
        s.bytes.assign(s.buffer_pitch() * s.buffer_height() + FakeSurfaceState::GUARD_BYTES,
                       FakeSurfaceState::GUARD);
        return PixelBuffer{s.bytes.data(), s.buffer_width(), s.buffer_height(), s.buffer_pitch(),
                           s.xrgb};
    }
    Result<void> present() override {
        ++state_->presents;
        if (state_->present_error) return make_error(*state_->present_error);
        return {};
    }

private:
    std::shared_ptr<FakeSurfaceState> state_;
};

// Text is laid out with Liberation Sans alone (what "sans-serif" maps to here), whatever the
// machine has installed. Fonts are loaded once per process: this must run before any text is
// laid out, as it does when each test runs in a process of its own.
inline void pin_fonts() {
    struct PinnedFonts {
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("vantorell-message-fonts-" + std::to_string(::getpid()));
        PinnedFonts() {
            std::filesystem::create_directories(dir / "cache");
            std::ofstream(dir / "fonts.conf")
                << "<?xml version=\"1.0\"?>\n"
                   "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                   "<fontconfig>\n"
                   "  <dir>/usr/share/fonts/truetype/liberation2</dir>\n"
                   "  <dir>/usr/share/fonts/truetype/liberation</dir>\n"
                   "  <cachedir>" << (dir / "cache").string() << "</cachedir>\n"
                   "</fontconfig>\n";
            ::setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
        }
        ~PinnedFonts() {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    };
    static const PinnedFonts pinned;
}

}  // namespace vantorell::renderer::testing
