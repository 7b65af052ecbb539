/*
 * Turns bone-local transforms into skeleton-space transforms for bones and parts. SetData sizes
 * the arrays from the data and leaves a computed setup pose; afterwards a caller edits the public
 * locals, colours or sprite names and calls Compute before the transforms are read. Bounds walks
 * the drawn parts through ForEachPart, which finds sprites through a cache keyed on the address of
 * the name.
 */
#include "skeleton/SkeletonPose.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/Sprites.h"

namespace Engine {

// Scales first, then rotates, then moves. With 90 degrees and scale (2, 1), the point (1, 0) lands
// on position + (0, 2).
Affine Affine::Compose(Vec2 position, float degrees, Vec2 scale) {
    const float r = degrees * Deg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
}

// Reads the direction of the mapped x axis, so an unrotated bone mirrored with xSign -1 gives 180,
// not 0.
float Affine::RotationDegrees() const { return std::atan2(b, a) * Rad2Deg; }

void SkeletonPose::SetData(std::shared_ptr<const SkeletonData> data) {
    _data = std::move(data);
    const size_t nb = _data ? _data->bones.size() : 0;
    const size_t np = _data ? _data->parts.size() : 0;
    bones.assign(nb, {});
    partColors.assign(np, Color::White());
    partSprites.assign(np, nullptr);
    _boneWorld.assign(nb, {});
    _partWorld.assign(np, {});
    _partSetup.assign(np, {});
    _resolvedName.assign(np, nullptr);
    _resolved.assign(np, nullptr);
    for (size_t i = 0; i < np; ++i) {
        const PartSetup& p = _data->parts[i];
        _partSetup[i] = Affine::Compose(p.offset, p.rotation, p.scale);
    }
    ToSetup();
    Compute(1);
}

void SkeletonPose::ToSetup() {
    if (!_data) return;
    for (size_t i = 0; i < bones.size(); ++i) {
        const BoneSetup& b = _data->bones[i];
        bones[i] = {b.position, b.rotation, b.scale};
    }
    for (size_t i = 0; i < partColors.size(); ++i) {
        partColors[i] = _data->parts[i].color;
        partSprites[i] = &_data->parts[i].sprite;
    }
}

void SkeletonPose::Compute(float xSign) {
    if (!_data) return;
    const Affine mirror{xSign, 0, 0, 1, 0, 0};
    // A parent must precede its children in the data, because its world transform is read in this
    // same pass. The mirror enters at root bones only and the children inherit it.
    for (size_t i = 0; i < bones.size(); ++i) {
        const BoneLocal& l = bones[i];
        const Affine local = Affine::Compose(l.position, l.rotation, l.scale);
        const int parent = _data->bones[i].parent;
        _boneWorld[i] = parent >= 0 ? _boneWorld[size_t(parent)] * local : mirror * local;
    }
    for (size_t i = 0; i < _partWorld.size(); ++i)
        _partWorld[i] = _boneWorld[size_t(_data->parts[i].bone)] * _partSetup[i];
}

const Sprite* SkeletonPose::ResolvedSprite(size_t part) {
    const std::string* name = partSprites[part];
    // Compares addresses, not text, so the lookup by name runs only when a part switches to
    // another string.
    if (name != _resolvedName[part]) {
        _resolvedName[part] = name;
        // Sprites::Get logs an unknown name once, naming it; the part then draws nothing.
        _resolved[part] = name && !name->empty() ? Sprites::Get(*name) : nullptr;
    }
    return _resolved[part];
}

Rect SkeletonPose::Bounds() {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    bool any = false;
    ForEachPart([&](size_t, const Sprite& s, Color, const Affine& m) {
        for (Vec2 v : s.vertices) {
            const Vec2 p = m.Apply(v);
            x0 = std::min(x0, p.x); y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
            any = true;
        }
    });
    if (!any) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Engine
