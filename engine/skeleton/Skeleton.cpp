/*
 * Runs the animated skeletons placed in the world: each advances its tracks, lets them write into
 * its pose, computes the bones and derives world bounds. StepAll does this for the active
 * skeletons in two passes, advancing them all before posing them, and moves the anchors last.
 * Constructors and destructor keep the registry's list matched to the living objects. Play, Queue
 * and each advance hand the current node to the animation state first.
 */
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <vector>

#include "core/Frame.h"
#include "log/Log.h"
#include "skeleton/BoneAnchor.h"
#include "skeleton/SkeletonRegistry.h"
#include "time/Time.h"

namespace Engine {

Skeleton::Skeleton() : _state(std::make_shared<AnimationState>()) {
    SkeletonRegistry::Skeletons().push_back(this);
    SkeletonRegistry::EnsureHooked();
}

// The pose starts from the data, not from the source's current pose, and the bounds stay empty
// until UpdatePose runs.
Skeleton::Skeleton(const Skeleton& o)
    : Component(o), startAnimation(o.startAnimation), timeScale(o.timeScale),
      _state(std::make_shared<AnimationState>(o.Data())), _color(o._color), _mirror(o._mirror) {
    _pose.SetData(o.Data());
    SkeletonRegistry::Skeletons().push_back(this);
}

Skeleton::~Skeleton() { SkeletonRegistry::Unlist(SkeletonRegistry::Skeletons(), this); }

void Skeleton::SetData(std::shared_ptr<const SkeletonData> data) {
    // The state gets its copy before the pointer is moved on; in the other order it could receive
    // an emptied one.
    _state->SetData(data);
    _pose.SetData(std::move(data));
    _bounds = {};
    // Bounds and bone positions are readable at once, before the first skeleton phase.
    if (NodePtr()) UpdatePose();
}

AnimHandle Skeleton::Play(int track, std::string_view name, bool loop) {
    _state->SetContext(NodePtr());
    return _state->Play(track, name, loop);
}
AnimHandle Skeleton::Queue(int track, std::string_view name, bool loop, float delay) {
    _state->SetContext(NodePtr());
    return _state->Queue(track, name, loop, delay);
}
void Skeleton::FadeOutTrack(int track, float mix, float delay) { _state->FadeOutTrack(track, mix, delay); }
void Skeleton::StopAll() { _state->StopAll(); }

void Skeleton::ResetPose() {
    // Tracks stop first: UpdatePose applies the state again, and a running track would write over
    // the setup values.
    _state->StopAll();
    _pose.ToSetup();
    if (NodePtr()) UpdatePose();
}

// Uses dt as given, without timeScale, unlike StepAll.
void Skeleton::Apply(float dt) {
    _state->SetContext(NodePtr());
    _state->Update(dt);
    UpdatePose();
    if (NodePtr()) BoneAnchor::FollowAll(this);
}

float Skeleton::XSign() const {
    const SkeletonData* d = _pose.Data();
    // Two flips cancel: data mirrored at setup with _mirror set gives 1.
    const bool flipped = (d && d->mirroredAtSetup) != _mirror;
    return flipped ? -1.f : 1.f;
}

// Maps the origin and two unit points, so parent transforms are included. A node at (5, 2) scaled
// by 2 gives axes (2, 0) and (0, 2), and point (1, 1) lands on (7, 4).
Affine Skeleton::NodeToWorld() const {
    const Node& n = GetNode();
    const Vec3 o = n.LocalToWorld({0, 0, 0});
    const Vec3 ax = n.LocalToWorld({1, 0, 0}) - o;
    const Vec3 ay = n.LocalToWorld({0, 1, 0}) - o;
    return {ax.x, ax.y, ay.x, ay.y, o.x, o.y};
}

void Skeleton::UpdatePose() {
    if (!_pose.Data()) { _bounds = {}; return; }
    _state->Apply(_pose);
    _pose.Compute(XSign());
    const Rect local = _pose.Bounds();
    if (local.w <= 0 && local.h <= 0) { _bounds = {}; return; }
    const Affine m = NodeToWorld();
    // Any corner can become the extreme one once rotated: a 1 by 1 box turned 45 degrees needs
    // bounds about 1.41 wide.
    const Vec2 c[4] = {m.Apply({local.x, local.y}), m.Apply({local.x + local.w, local.y}),
                       m.Apply({local.x, local.y + local.h}), m.Apply({local.x + local.w, local.y + local.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    _bounds = {x0, y0, x1 - x0, y1 - y0};
}

Vec3 Skeleton::BoneWorldPosition(std::string_view bone) const {
    const SkeletonData* d = _pose.Data();
    const int i = d ? d->BoneIndex(bone) : -1;
    if (i < 0) return GetNode().Position();
    return BoneWorldPosition(i);
}

Vec3 Skeleton::BoneWorldPosition(int bone) const {
    if (bone < 0 || size_t(bone) >= _pose.BoneCount()) return GetNode().Position();
    const Affine& b = _pose.BoneWorld(size_t(bone));
    const Vec2 p = NodeToWorld().Apply({b.tx, b.ty});
    return {p.x, p.y, GetNode().Position().z};
}

float Skeleton::BoneWorldRotation(int bone) const {
    if (bone < 0 || size_t(bone) >= _pose.BoneCount()) return GetNode().Rotation();
    // Read from the combined matrix, since adding the two angles would go wrong under a flip.
    return (NodeToWorld() * _pose.BoneWorld(size_t(bone))).RotationDegrees();
}

void Skeleton::OnCreate() {
    _state->SetContext(NodePtr());
    if (!startAnimation.empty() && Data()) Play(0, startAnimation, true);
    UpdatePose();
}

void Skeleton::StepAll() {
    // A snapshot: callbacks may create or destroy skeletons.
    static std::vector<Handle<Skeleton>> live;
    live.clear();
    for (Skeleton* s : SkeletonRegistry::Skeletons())
        if (s->IsActiveAndEnabled() && !s->GetNode().IsTemplate()) live.emplace_back(s);
    const float dt = Time::Dt();
    for (const auto& h : live)
        if (Skeleton* s = h.Get(); s && s->IsActiveAndEnabled()) {
            s->_state->SetContext(s->NodePtr());
            // A negative timeScale counts as 0, so tracks never run backwards.
            s->_state->Update(dt * std::max(0.f, s->timeScale));
        }
    // Posing waits for all advances, so a track changed by another skeleton's callback still shows
    // this frame.
    for (const auto& h : live)
        if (Skeleton* s = h.Get(); s && s->IsActiveAndEnabled()) s->UpdatePose();
    BoneAnchor::FollowAll(nullptr);
}

}  // namespace Engine
