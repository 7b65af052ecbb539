/*
 * Keeps nodes placed on skeleton bones. Each anchor lists itself in the registry as a raw pointer
 * when built and removes itself when destroyed, and FollowAll walks that list to move the active
 * ones, which has to come after the skeletons are posed.
 */
#include "skeleton/BoneAnchor.h"

#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonRegistry.h"

namespace Engine {

BoneAnchor::BoneAnchor() {
    SkeletonRegistry::Anchors().push_back(this);
    SkeletonRegistry::EnsureHooked();
}

// Copying must list the new object too; a default copy would be left out by FollowAll.
BoneAnchor::BoneAnchor(const BoneAnchor& o)
    : Component(o), skeleton(o.skeleton), bone(o.bone), followRotation(o.followRotation), offset(o.offset) {
    SkeletonRegistry::Anchors().push_back(this);
}

BoneAnchor::~BoneAnchor() { SkeletonRegistry::Unlist(SkeletonRegistry::Anchors(), this); }

Skeleton* BoneAnchor::Target() const {
    if (Skeleton* s = skeleton.Get()) return s;
    const Node* p = GetNode().Parent();
    return p ? p->FindBelow<Skeleton>(true) : nullptr;
}

bool BoneAnchor::Follow() {
    Skeleton* s = Target();
    if (!s || !s->Data()) return false;
    const int b = s->Data()->BoneIndex(bone);
    if (b < 0) return false;
    Node& n = GetNode();
    const Vec3 p = s->BoneWorldPosition(b);
    // The offset is not turned with the bone.
    n.SetPosition({p.x + offset.x, p.y + offset.y, n.Position().z});
    if (followRotation) n.SetRotation(s->BoneWorldRotation(b));
    return true;
}

void BoneAnchor::FollowAll(const Skeleton* only) {
    for (BoneAnchor* a : SkeletonRegistry::Anchors()) {
        if (!a->IsActiveAndEnabled() || a->GetNode().IsTemplate()) continue;
        if (only && a->Target() != only) continue;
        a->Follow();
    }
}

}  // namespace Engine
