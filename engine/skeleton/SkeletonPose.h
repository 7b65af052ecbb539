#pragma once
// One skeleton's current pose: every bone's local transform, every part's colour and sprite, and
// the world (skeleton space) transforms computed from them. Animation state writes the locals; the
// drawables read the computed transforms. Kept free of nodes, so the interface image and the world
// skeleton share it and the benchmark can drive it alone.
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "skeleton/SkeletonData.h"

namespace Engine {

struct Sprite;

// 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    static Affine Compose(Vec2 position, float degrees, Vec2 scale);
    float RotationDegrees() const;
};

struct BoneLocal {
    Vec2 position;
    float rotation = 0;
    Vec2 scale{1, 1};
};

class SkeletonPose {
public:
    void SetData(std::shared_ptr<const SkeletonData> data);
    const SkeletonData* Data() const { return _data.get(); }
    const std::shared_ptr<const SkeletonData>& SharedData() const { return _data; }

    // Locals, colours and sprites back to the setup pose.
    void ToSetup();
    // World transforms of bones and parts from the locals; xSign -1 mirrors the whole skeleton.
    void Compute(float xSign);

    std::vector<BoneLocal> bones;
    std::vector<Color> partColors;
    std::vector<const std::string*> partSprites;  // into the data; never null

    const Affine& BoneWorld(size_t i) const { return _boneWorld[i]; }
    size_t BoneCount() const { return _boneWorld.size(); }

    // Calls fn(part index, sprite, colour, part transform) for each drawn part in draw order.
    template <class F>
    void ForEachPart(F&& fn) {
        for (size_t i = 0; i < _partWorld.size(); ++i)
            if (const Sprite* s = ResolvedSprite(i)) fn(i, *s, partColors[i], _partWorld[i]);
    }
    // Bounds of every drawn part's vertices, in skeleton space. Empty (w = h = 0) with nothing drawn.
    Rect Bounds();

private:
    const Sprite* ResolvedSprite(size_t part);
    std::shared_ptr<const SkeletonData> _data;
    std::vector<Affine> _boneWorld;
    std::vector<Affine> _partWorld;
    std::vector<Affine> _partSetup;  // each part's fixed place on its bone
    std::vector<const std::string*> _resolvedName;
    std::vector<const Sprite*> _resolved;
};

}  // namespace Engine
