#pragma once
// A flip-book: shows a list of sprites one after another on a sprite renderer at a fixed frame
// rate, forwards or back and forth (ping-pong), endlessly or a counted number of cycles. For small
// looping decorations that need no skeleton. It starts playing endlessly on its own; a counted
// play reports its end through the animation event.
#include <memory>
#include <vector>

#include "Core/Animation/FramesAnimationEvent.h"
#include "Core/Animation/PlayState.h"
#include "core/Core.h"
#include "core/Math.h"

namespace Engine {
struct Sprite;
class SpriteDrawable;
}  // namespace Engine

namespace Core::Animation {

class FrameAnimation : public Engine::Component {
    BF_COMPONENT(FrameAnimation)
public:
    Engine::Ref<Engine::SpriteDrawable> spriteRenderer;
    float frameRate = 10;
    bool pingPongPlayMode = false;
    bool isStopLastFrame = true;
    Engine::Vec2 positionOffset{0, 0};
    bool flipHorizontal = false;
    std::vector<const Engine::Sprite*> frames;

    float WaitInterval() const { return 1.0f / frameRate; }

    // `playTimes` 0 plays endlessly. From Idle a play starts at the first frame with no cycles
    // counted; after Pause it continues where it stood.
    FramesAnimationEvent& Play(int playTimes);
    void Pause();
    void Stop();
    void Replay();
    void ResetAnimationState();

    PlayState State() const { return _playState; }
    int CurrentIndex() const { return _currentIndex; }
    int CompletedCycles() const { return _playCompleteTimes; }
    FramesAnimationEvent& AnimationEvent() { return *_animationEvent; }

    FrameAnimation();
    FrameAnimation(const FrameAnimation& o);

    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    void Show(int index);
    bool Wrap();  // puts an index that left the frames back in range; false if it did not leave

    int _currentIndex = 0;
    float _timer = 0;
    bool _isPlayingForward = true;
    PlayState _playState = PlayState::Idle;
    int _playCompleteTimes = 0;
    bool _hasValidSprites = false;
    int _currentFramesLength = 0;
    int _playTimes = 0;
    // Listeners belong to this animation, so a clone gets an event of its own.
    std::unique_ptr<FramesAnimationEvent> _animationEvent;
};

}  // namespace Core::Animation
