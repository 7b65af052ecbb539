#pragma once
// A timeline of tweens and callbacks (Tweens::Chain()). Tweens handed to a sequence are stepped
// only by it: their own delay and loops still shape them, their Unscaled and Pause do not.
//
//   Tweens::Chain().Then(fadeIn).With(grow).Interval(0.5f).Then([] { ... }).Then(fadeOut)
//       .Loops(2, LoopMode::Alternate).OnDone(fn);
//
// A tween starts from the value its target has when the sequence reaches it, so consecutive
// moves of one node follow on from each other.
#include <cstdint>
#include <functional>

#include "tween/Tween.h"

namespace Engine {

class SequenceHandle {
public:
    SequenceHandle() = default;

    // Building. Times are seconds from the start of the sequence.
    SequenceHandle& Then(TweenHandle tween);                // appended at the current end
    SequenceHandle& With(TweenHandle tween);                // starts together with the previous Then
    SequenceHandle& Insert(float time, TweenHandle tween);  // at a fixed time
    SequenceHandle& Then(Callback fn);         // a call at the current end
    SequenceHandle& CallAt(float time, Callback fn);
    SequenceHandle& Interval(float seconds);                // a gap at the end

    // Options.
    SequenceHandle& Loops(int count, LoopMode mode = LoopMode::Restart);  // -1: endless
    SequenceHandle& Unscaled(bool on = true);
    SequenceHandle& Owner(Node* owner);
    SequenceHandle& Owner(const Handle<Node>& owner) { return Owner(owner.Get()); }
    SequenceHandle& Owner(Component* owner);
    SequenceHandle& Keep(bool on = true);
    SequenceHandle& OnStep(Callback fn);
    SequenceHandle& OnDone(Callback fn);

    // Control (as for tweens).
    void Kill(bool complete = false);
    void Pause();
    void Play();
    void Restart();
    bool IsLive() const;
    bool IsPlaying() const;
    bool IsDone() const;
    explicit operator bool() const { return IsLive(); }
    float Duration() const;  // one loop
    void Reset() { _slot = 0; _gen = 0; }

    uint32_t Slot() const { return _slot; }
    uint32_t Generation() const { return _gen; }
    void SetRaw(uint32_t slot, uint32_t gen) { _slot = slot; _gen = gen; }

private:
    uint32_t _slot = 0;
    uint32_t _gen = 0;
};

}  // namespace Engine
