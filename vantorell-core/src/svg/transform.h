#pragma once

// An affine transform of six 32-bit floats, mapping (x, y) to
// (sx * x + kx * y + tx, ky * x + sy * y + ty). In a product the right-hand factor applies
// first: (translate(t) * scale(s)) scales, then translates.

namespace vantorell::svg {

struct Transform {
    float sx = 1;
    float ky = 0;
    float kx = 0;
    float sy = 1;
    float tx = 0;
    float ty = 0;

    static Transform identity() { return {}; }
    static Transform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Transform scale(float x, float y) { return {x, 0, 0, y, 0, 0}; }

    friend Transform operator*(const Transform& a, const Transform& b) {
        return {a.sx * b.sx + a.kx * b.ky, a.ky * b.sx + a.sy * b.ky,
                a.sx * b.kx + a.kx * b.sy, a.ky * b.kx + a.sy * b.sy,
                a.sx * b.tx + a.kx * b.ty + a.tx, a.ky * b.tx + a.sy * b.ty + a.ty};
    }
    friend bool operator==(const Transform&, const Transform&) = default;
};

}  // namespace vantorell::svg
