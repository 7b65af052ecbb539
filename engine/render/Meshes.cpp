#include "render/Meshes.h"

#include <cmath>

namespace Engine::Meshes {

void SlantedQuad(float topShift, std::vector<Vec2>& points, std::vector<Vec2>& uvs, std::vector<uint16_t>& indices) {
    points = {{0, 0}, {1, 0}, {1 + topShift, 1}, {topShift, 1}};
    uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    indices = {0, 1, 2, 0, 2, 3};
}

namespace {
// The point on the square's border in direction `angle` (radians, clockwise from 12 o'clock).
Vec2 Border(float angle) {
    float dx = std::sin(angle), dy = std::cos(angle);
    float m = std::fmax(std::fabs(dx), std::fabs(dy));
    return {0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
}
}  // namespace

void Radial360(float fraction, std::vector<Vec2>& points, std::vector<uint16_t>& indices) {
    points.clear();
    indices.clear();
    if (!(fraction > 0)) return;  // also NaN
    if (fraction > 1) fraction = 1;
    const float kTau = 6.28318530718f;
    const float end = fraction * kTau;
    points.push_back({0.5f, 0.5f});
    points.push_back(Border(0));
    // Corners lie at 45, 135, 225 and 315 degrees; a fan through each crossed corner keeps the
    // border straight.
    for (int k = 0; k < 4; ++k) {
        float corner = (0.125f + 0.25f * float(k)) * kTau;
        if (corner >= end) break;
        points.push_back(Border(corner));
    }
    points.push_back(Border(end));
    for (size_t k = 1; k + 1 < points.size(); ++k) {
        const auto i = uint16_t(k);
        indices.push_back(0);
        indices.push_back(i + 1);   // clockwise sweep: keep triangles counter-clockwise
        indices.push_back(i);
    }
}

}  // namespace Engine::Meshes
