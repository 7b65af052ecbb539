#pragma once
// The completion event of a frame animation: one object for the animation's whole life, so a
// listener added once hears every counted play that ends.
#include "events/Event.h"

namespace Core::Animation {

class FramesAnimationEvent {
public:
    Engine::Event<> OnComplete;
    void NotifyComplete() { OnComplete.Raise(); }
};

}  // namespace Core::Animation
