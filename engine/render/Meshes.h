#pragma once
// Generated meshes in a unit square (0..1 from the bottom-left), for sprites and interface images:
// map each point p to rect.xy + p * rect.size for positions and through the uv rectangle likewise.
#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace Engine::Meshes {
// A quad whose top corners are shifted sideways by `topShift` (fraction of the width; positive
// leans right). `uvs` keep the unshifted unit square, so the picture slants with the card.
void SlantedQuad(float topShift, std::vector<Vec2>& points, std::vector<Vec2>& uvs, std::vector<uint16_t>& indices);
// The part of the square swept clockwise from 12 o'clock by `fraction` (0..1, clamped) around the
// centre; fraction 1 is the full square, 0 is empty.
void Radial360(float fraction, std::vector<Vec2>& points, std::vector<uint16_t>& indices);
}  // namespace Engine::Meshes
