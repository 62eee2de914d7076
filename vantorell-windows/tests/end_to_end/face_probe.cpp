/*
 * Checks a screenshot of the clock face by turning points given in the face's polar units into
 * screen pixels and testing their colours. where does the mapping. at reads the single pixel
 * there, while near accepts any pixel in the 3x3 block around it. clock_faults_at_10_08 probes
 * both hands, the angles no hand covers, the ring and two corners, and collects one text for each
 * check that fails.
 */
#include "face_probe.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace vantorell::end_to_end {

namespace {

// The screen pixel where a point of the face lands.
std::pair<int, int> where(const Screenshot& shot, Polar point, double size_percent) {
    // Pixels per face unit: the clock box is size_percent of the height, rounded, spread over 360
    // units. A 600-high shot at 90 gives round(540)/360 = 1.5.
    double scale = std::round(shot.height() * size_percent / 100.0) / 360.0;
    double radians = point.degrees * std::numbers::pi / 180.0;
    double distance = point.units * scale;
    // Degrees run clockwise from 12 o'clock, so sine gives x. On an 800x600 shot, {304, 120} lies
    // 180 px out and lands at x = lround(400 - 149.2) = 251.
    int x = static_cast<int>(std::lround(shot.width() / 2.0 + distance * std::sin(radians)));
    // Rows grow downward, so cosine is subtracted to put 0 degrees at the top. For {304, 120}, y =
    // lround(300 - 100.7) = 199.
    int y = static_cast<int>(std::lround(shot.height() / 2.0 - distance * std::cos(radians)));
    return {x, y};
}

// Whether a pixel next to where the point lands (or that one) passes: in a small window the
// ring and the hands' tips are a pixel or two wide.
bool near(const Screenshot& shot, Polar point, bool (*test)(Pixel)) {
    // Always probes at the default 90 percent box.
    const auto [x, y] = where(shot, point, 90);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (test(shot.at(x + dx, y + dy))) return true;
        }
    }
    return false;
}

bool lit(Pixel p) { return !dark(p); }

}  // namespace

Pixel at(const Screenshot& shot, Polar point, double size_percent) {
    const auto [x, y] = where(shot, point, size_percent);
    return shot.at(x, y);
}

bool reddish(Pixel p) { return p.r > 150 && p.g < 120 && p.b < 120; }
bool dark(Pixel p) { return p.r < 60 && p.g < 60 && p.b < 60; }

std::vector<std::string> clock_faults_at_10_08(const Screenshot& shot) {
    // Too small to hold the face, so this one fault is returned and nothing is probed.
    if (shot.width() < 20 || shot.height() < 20) return {"nothing to look at"};
    std::vector<std::string> faults;
    const auto expect = [&](bool holds, const std::string& what) {
        if (!holds) faults.push_back(what);
    };
    // Each hand is sampled at two distances along its length.
    for (const double units : {120.0, 135.0}) {
        const std::string at_units = " at " + std::to_string(int(units)) + " units";
        expect(near(shot, {304, units}, lit), "hour hand" + at_units);
        expect(near(shot, {51, units}, lit), "minute hand" + at_units);
        // Angles away from both hands must be dark at the exact pixel, with no 3x3 leeway.
        for (const double empty : {0.0, 90.0, 150.0, 200.0, 240.0}) {
            expect(dark(at(shot, {empty, units})),
                   "no hand at " + std::to_string(int(empty)) + " degrees" + at_units);
        }
    }
    // The ring sits at 158 units and is probed at the four quarter points.
    for (const double degrees : {0.0, 90.0, 180.0, 270.0}) {
        expect(near(shot, {degrees, 158}, reddish),
               "ring at " + std::to_string(int(degrees)) + " degrees");
    }
    // Points 5 px in from the corners lie outside the face.
    expect(dark(shot.at(5, 5)), "dark top left");
    expect(dark(shot.at(shot.width() - 5, shot.height() - 5)), "dark bottom right");
    return faults;
}

}  // namespace vantorell::end_to_end
