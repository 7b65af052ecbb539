#pragma once
// A skeleton in the world: shared data, its animation tracks and its pose, on its own node (a
// character's "Skeleton" child, which may move apart from the character's root). A
// SkeletonDrawable on the same node draws it; BoneAnchor nodes follow its bones.
//
// World skeletons advance on scaled time in the skeleton phase (scale 0 freezes them); callbacks
// run there, and the pose, bounds and anchors are this frame's by PostUpdate.
#include <memory>
#include <string>
#include <string_view>

#include "core/Core.h"
#include "skeleton/AnimationState.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonPose.h"

namespace Engine {

class Skeleton final : public Component {
    BF_COMPONENT(Skeleton)
public:
    Skeleton();
    Skeleton(const Skeleton& o);  // a clone gets the same data and settings, and fresh tracks
    ~Skeleton() override;

    void SetData(std::shared_ptr<const SkeletonData> data);  // resets tracks and pose
    const std::shared_ptr<const SkeletonData>& Data() const { return _pose.SharedData(); }

    // Played (looping, track 0) when the skeleton is created, if set and known.
    std::string startAnimation;
    // Multiplies the frame time (after the global time scale).
    float timeScale = 1;

    AnimHandle Play(int track, std::string_view name, bool loop);
    AnimHandle Queue(int track, std::string_view name, bool loop, float delay = 0);
    void FadeOutTrack(int track, float mix, float delay = 0);
    void StopAll();
    // Stops every track and puts the pose back to setup at once.
    void ResetPose();
    // Advances by dt now (0: only re-poses), then updates the pose, bounds and anchors.
    void Apply(float dt = 0);
    AnimationState::EventSignal& Events() { return _state->Events(); }
    AnimationState& State() { return *_state; }

    // Appearance.
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    float GetAlpha() const { return _color.a; }
    void SetAlpha(float a) { _color.a = a; }
    // Faces the other way on top of the authored direction (mirroredAtSetup).
    void SetMirror(bool mirrored) { _mirror = mirrored; }
    bool Mirror() const { return _mirror; }
    // -1 when drawn flipped along x (authored mirrored xor SetMirror).
    float XSign() const;

    // World-space bounds of the drawn parts for this frame's pose; empty when nothing is drawn.
    Rect DrawnBounds() const { return _bounds; }
    Vec3 BoneWorldPosition(std::string_view bone) const;
    Vec3 BoneWorldPosition(int bone) const;
    float BoneWorldRotation(int bone) const;

    SkeletonPose& Pose() { return _pose; }
    const SkeletonPose& Pose() const { return _pose; }
    // Skeleton space to world, from this node's transform.
    Affine NodeToWorld() const;

    void OnCreate() override;

    // The skeleton phase (registered on first creation).
    static void StepAll();
    // Re-poses after the advance: pose, world transforms, bounds.
    void UpdatePose();

private:
    std::shared_ptr<AnimationState> _state;
    SkeletonPose _pose;
    Color _color = Color::White();
    bool _mirror = false;
    Rect _bounds;
};

}  // namespace Engine
