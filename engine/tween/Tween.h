#pragma once
// Value animation: tweens of node transforms or of any float / Vec2 / Vec3 / Vec4 / Color reached
// through a getter and a setter, with easings, loops, callbacks, links to the nodes they animate,
// sequences (Tweens::Chain, see Sequence.h) and delayed calls.
//
//   Tweens::Animate(Tweens::LocalPosition(node), {0, 2, 0}, 0.4f).Ease(Ease::OutBack).OnDone(fn);
//   Tweens::To([&] { return _alpha; }, [&](float a) { _alpha = a; }, 0.f, 0.2f, GetNodePtr());
//
// Timing: a new tween first steps in the first tween phase after it is made, with that frame's
// time, so one made in Update moves the same frame. A duration <= 0 lands on the end value (with
// OnStep and OnDone) at that first step; NaN or infinite durations are logged and count as 0.
// Lifetime: a tween with a node target, or with owners, dies silently when any of those nodes
// leaves the active hierarchy or is destroyed; at scene teardown every tween dies unless all its
// nodes are persistent. Tweens without nodes or owners belong to the current scene.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "core/Callback.h"
#include "core/Core.h"
#include "core/Math.h"
#include "tween/Easing.h"

namespace Engine {

enum class LoopMode : uint8_t {
    Restart,    // every loop runs start -> end
    Alternate,  // odd loops run back end -> start
    Yoyo = Alternate,
};

class TweenHandle;
class SequenceHandle;

namespace Detail {
// Read or write the up-to-four floats a generic tween animates. Small callables are stored in
// place so a tween costs no heap allocation; larger ones fall back to the heap once, at creation.
class TweenAccessor {
public:
    using Fn = void (*)(void* self, float* value, bool write);
    TweenAccessor() = default;
    TweenAccessor(const TweenAccessor&) = delete;
    TweenAccessor& operator=(const TweenAccessor&) = delete;
    ~TweenAccessor() { Clear(); }

    template <class F>
    void Set(F&& f) {
        using D = std::decay_t<F>;
        Clear();
        // The accessor never moves (it lives in a pool slot), so any small callable fits in place.
        if constexpr (sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t)) {
            _object = ::new (static_cast<void*>(_buffer)) D(std::forward<F>(f));
            _heap = false;
        } else {
            _object = new D(std::forward<F>(f));
            _heap = true;
        }
        _call = [](void* self, float* v, bool write) { (*static_cast<D*>(self))(v, write); };
        _destroy = [](void* self, bool heap) {
            if (heap) delete static_cast<D*>(self);
            else static_cast<D*>(self)->~D();
        };
    }
    void Clear() {
        if (_object) _destroy(_object, _heap);
        _object = nullptr;
        _call = nullptr;
    }
    explicit operator bool() const { return _object != nullptr; }
    void Read(float* v) { _call(_object, v, false); }
    void Write(float* v) { _call(_object, v, true); }

private:
    static constexpr size_t kInline = 40;
    void* _object = nullptr;
    Fn _call = nullptr;
    void (*_destroy)(void*, bool) = nullptr;
    bool _heap = false;
    alignas(std::max_align_t) unsigned char _buffer[kInline];
};

// How each animatable value type packs into floats.
template <class T> struct TweenValueTraits;
template <> struct TweenValueTraits<float> {
    static constexpr int kCount = 1;
    static void Pack(float v, float* o) { o[0] = v; }
    static float Unpack(const float* o) { return o[0]; }
};
template <> struct TweenValueTraits<Vec2> {
    static constexpr int kCount = 2;
    static void Pack(Vec2 v, float* o) { o[0] = v.x; o[1] = v.y; }
    static Vec2 Unpack(const float* o) { return {o[0], o[1]}; }
};
template <> struct TweenValueTraits<Vec3> {
    static constexpr int kCount = 3;
    static void Pack(Vec3 v, float* o) { o[0] = v.x; o[1] = v.y; o[2] = v.z; }
    static Vec3 Unpack(const float* o) { return {o[0], o[1], o[2]}; }
};
template <> struct TweenValueTraits<Vec4> {
    static constexpr int kCount = 4;
    static void Pack(Vec4 v, float* o) { o[0] = v.x; o[1] = v.y; o[2] = v.z; o[3] = v.w; }
    static Vec4 Unpack(const float* o) { return {o[0], o[1], o[2], o[3]}; }
};
template <> struct TweenValueTraits<Color> {
    static constexpr int kCount = 4;
    static void Pack(Color v, float* o) { o[0] = v.r; o[1] = v.g; o[2] = v.b; o[3] = v.a; }
    static Color Unpack(const float* o) { return {o[0], o[1], o[2], o[3]}; }
};

// Makes a generic tween of `count` floats and returns its accessor slot to fill in at once.
TweenAccessor* CreateGeneric(int count, const float* end, float duration, Node* link, TweenHandle& out);
void RetargetValues(const TweenHandle& h, int count, const float* end, const float* duration);

// Steps every top-level tween and sequence with explicit frame times. The tween phase calls this
// with the clock's values; benchmarks and pure tests may call it directly.
void StepTweens(float dt, float realDt);
}  // namespace Detail

class TweenHandle {
public:
    TweenHandle() = default;

    // Options. Each returns the handle, so they chain; on an empty handle they do nothing.
    TweenHandle& Ease(Engine::Ease ease);
    TweenHandle& Ease(Curve curve);
    TweenHandle& Relative(bool on = true);   // the end value is an offset from the start value
    TweenHandle& Unscaled(bool on = true);   // runs on real time, also while the time scale is 0
    TweenHandle& Owner(Node* owner);         // dies with this node too
    TweenHandle& Owner(const Handle<Node>& owner) { return Owner(owner.Get()); }
    TweenHandle& Owner(Component* owner);    // dies with this component or its node
    TweenHandle& Loops(int count, LoopMode mode = LoopMode::Restart);  // count -1: endless
    TweenHandle& Keep(bool on = true);       // stays after completion, for Restart and Retarget
    TweenHandle& Delay(float seconds);
    TweenHandle& OnStep(Callback fn);
    TweenHandle& OnDone(Callback fn);

    // Control.
    void Kill(bool complete = false);  // complete: land on the final value, then OnStep and OnDone
    void Pause();
    void Play();
    void Restart();                    // from the start value, delay included
    // start := the current value, then restart. A value of the wrong type is logged and ignored.
    template <class T> void Retarget(T end) { RetargetImpl(end, nullptr); }
    template <class T> void Retarget(T end, float duration) { RetargetImpl(end, &duration); }

    bool IsLive() const;     // not killed (a kept, finished tween is still live)
    bool IsPlaying() const;  // live, not paused and not finished
    bool IsDone() const;     // live and finished (only kept tweens are seen in this state)
    explicit operator bool() const { return IsLive(); }
    void Reset() { _slot = 0; _gen = 0; }
    float Duration() const;
    bool operator==(const TweenHandle& o) const { return _slot == o._slot && _gen == o._gen; }

    uint32_t Slot() const { return _slot; }
    uint32_t Generation() const { return _gen; }
    void SetRaw(uint32_t slot, uint32_t gen) { _slot = slot; _gen = gen; }

private:
    template <class T>
    void RetargetImpl(T end, const float* duration) {
        using V = std::decay_t<T>;
        if constexpr (std::is_arithmetic_v<V>) {
            float v = float(end);
            Detail::RetargetValues(*this, 1, &v, duration);
        } else {
            float v[4];
            Detail::TweenValueTraits<V>::Pack(end, v);
            Detail::RetargetValues(*this, Detail::TweenValueTraits<V>::kCount, v, duration);
        }
    }
    uint32_t _slot = 0;
    uint32_t _gen = 0;
};

namespace Tweens {

// Node properties a tween can drive directly.
enum class NodeProperty : uint8_t { Position, LocalPosition, LocalScale, Rotation, LocalRotation };
enum Axis : uint8_t { X = 1, Y = 2, Z = 4, XY = X | Y, XYZ = X | Y | Z };

struct NodeTarget {
    Node* node = nullptr;
    NodeProperty property = NodeProperty::LocalPosition;
    uint8_t axes = XYZ;  // which components are written; rotation ignores this
};
inline NodeTarget Position(Node* n, uint8_t axes = XYZ) { return {n, NodeProperty::Position, axes}; }
inline NodeTarget PositionX(Node* n) { return {n, NodeProperty::Position, X}; }
inline NodeTarget PositionY(Node* n) { return {n, NodeProperty::Position, Y}; }
inline NodeTarget PositionZ(Node* n) { return {n, NodeProperty::Position, Z}; }
inline NodeTarget LocalPosition(Node* n, uint8_t axes = XYZ) { return {n, NodeProperty::LocalPosition, axes}; }
inline NodeTarget LocalX(Node* n) { return {n, NodeProperty::LocalPosition, X}; }
inline NodeTarget LocalY(Node* n) { return {n, NodeProperty::LocalPosition, Y}; }
inline NodeTarget LocalZ(Node* n) { return {n, NodeProperty::LocalPosition, Z}; }
inline NodeTarget LocalScale(Node* n, uint8_t axes = XYZ) { return {n, NodeProperty::LocalScale, axes}; }
inline NodeTarget Rotation(Node* n) { return {n, NodeProperty::Rotation, XYZ}; }
inline NodeTarget LocalRotation(Node* n) { return {n, NodeProperty::LocalRotation, XYZ}; }

// A Vec3 end value for position and scale; only the target's axes are written.
TweenHandle Animate(NodeTarget target, Vec3 end, float duration);
// A Vec2 moves or scales x and y only, leaving z (the sorting depth) alone.
TweenHandle Animate(NodeTarget target, Vec2 end, float duration);
// A single number: the angle for rotations, otherwise the same value on every selected axis
// (one axis for PositionX and friends, a uniform scale for LocalScale).
TweenHandle Animate(NodeTarget target, float end, float duration);

// A damped oscillation of the local scale by up to `amplitude`, ending exactly on the start scale.
// oscillations: full swings over the duration; elasticity 0..1: how far a swing goes below the
// start (1 = as far as above, 0 = never below).
TweenHandle Bump(Node* node, Vec3 amplitude, float duration, float oscillations = 10,
                 float elasticity = 1);
inline TweenHandle Bump(Node* node, float amplitude, float duration, float oscillations = 10,
                        float elasticity = 1) {
    return Bump(node, Vec3{amplitude, amplitude, amplitude}, duration, oscillations, elasticity);
}

// Any value reached through a getter and a setter. The value type is the getter's return type
// (float, Vec2, Vec3, Vec4 or Color). `link`, when given, is the node the value belongs to: the
// tween dies with it and KillTarget(link) kills it.
template <class Get, class Set>
TweenHandle To(Get get, Set set, std::decay_t<std::invoke_result_t<Get&>> end, float duration,
               Node* link = nullptr) {
    using T = std::decay_t<std::invoke_result_t<Get&>>;
    using Traits = Detail::TweenValueTraits<T>;
    float packed[4] = {0, 0, 0, 0};
    Traits::Pack(end, packed);
    TweenHandle h;
    if (Detail::TweenAccessor* acc = Detail::CreateGeneric(Traits::kCount, packed, duration, link, h)) {
        acc->Set([get = std::move(get), set = std::move(set)](float* v, bool write) mutable {
            if (write) set(Traits::Unpack(v));
            else Traits::Pack(get(), v);
        });
    }
    return h;
}

// Calls fn once after `seconds` (scaled time unless unscaled). Returns a tween handle, so the call
// can be cancelled (Kill), owned (.Owner) or completed early (Kill(true)).
TweenHandle After(float seconds, Callback fn, bool unscaled = false);

SequenceHandle Chain();

// Kills every tween whose target is this node (including tweens inside sequences). Returns how
// many died.
int KillTarget(Node* node, bool complete = false);

int LiveCount();          // live tweens, delayed calls and tweens inside sequences
int LiveSequenceCount();
// Pre-sizes the pools (the game asks for 2024 tweens and 512 sequences at start-up).
void Reserve(int tweens, int sequences);
int TweenCapacity();
int SequenceCapacity();

}  // namespace Tweens
}  // namespace Engine
