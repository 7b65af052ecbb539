#pragma once
// Draws the Skeleton on its node as one item (all parts share one atlas page; parts on another
// page continue in a further item with the same key): draw layer, order, material and
// per-drawable property overrides, like a sprite drawable.
#include <string_view>

#include "core/Core.h"
#include "render/DrawList.h"
#include "render/Material.h"

namespace Engine {

class Skeleton;

class SkeletonDrawable final : public Component {
    BF_COMPONENT(SkeletonDrawable)
public:
    SkeletonDrawable();
    SkeletonDrawable(const SkeletonDrawable& o);
    ~SkeletonDrawable() override;

    int order = 0;
    int Layer() const { return _layer; }
    void SetLayer(int drawLayerIndex) { _layer = drawLayerIndex; }
    void SetLayer(std::string_view drawLayerName);

    const MaterialPtr& GetMaterial() const { return _material; }
    void SetMaterial(MaterialPtr m) { _material = std::move(m); _ownMaterial = false; }
    const MaterialPtr& MaterialCopy();
    PropertyBlock& Overrides() { return _overrides; }
    const PropertyBlock& Overrides() const { return _overrides; }
    uint64_t CreationOrder() const { return _creation; }

    Skeleton* GetSkeleton() const;
    // Appends the skeleton's item(s); nothing without a skeleton, data or drawn part.
    void Emit(DrawList& out) const;

private:
    int _layer;
    MaterialPtr _material;
    bool _ownMaterial = false;
    PropertyBlock _overrides;
    uint64_t _creation;
};

}  // namespace Engine
