#include "face_probe.h"

#include <cmath>
#include <numbers>

namespace vantorell::end_to_end {

Pixel at(const Screenshot& shot, Polar point, double size_percent) {
    double scale = std::round(shot.height() * size_percent / 100.0) / 360.0;
    double radians = point.degrees * std::numbers::pi / 180.0;
    double distance = point.units * scale;
    int x = static_cast<int>(std::lround(shot.width() / 2.0 + distance * std::sin(radians)));
    int y = static_cast<int>(std::lround(shot.height() / 2.0 - distance * std::cos(radians)));
    return shot.at(x, y);
}

bool reddish(Pixel p) { return p.r > 150 && p.g < 120 && p.b < 120; }
bool dark(Pixel p) { return p.r < 60 && p.g < 60 && p.b < 60; }

}  // namespace vantorell::end_to_end
