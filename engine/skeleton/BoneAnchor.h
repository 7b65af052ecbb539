#pragma once
// A node that follows one bone of a skeleton (a character's head and chest followers): after the
// skeleton phase has posed every skeleton, its world x and y are the bone's, its z is kept.
#include <string>

#include "core/Core.h"

namespace Engine {

class Skeleton;

class BoneAnchor : public Component {
    BF_COMPONENT(BoneAnchor)
public:
    BoneAnchor();
    BoneAnchor(const BoneAnchor& o);
    ~BoneAnchor() override;

    // The skeleton to follow; when empty, the first skeleton below this node's parent.
    Ref<Skeleton> skeleton;
    std::string bone;
    bool followRotation = false;
    Vec2 offset;  // in world units, added after the bone position

    // Moves the node onto its bone now; false when there is no such skeleton or bone.
    bool Follow();
    // Every active anchor (only those following `only`, when given).
    static void FollowAll(const Skeleton* only);

private:
    Skeleton* Target() const;
};

}  // namespace Engine
