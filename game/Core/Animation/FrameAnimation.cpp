/*
 * Steps through a list of sprites by a timer and shows the current one on a renderer. Play sets
 * the cycle target and direction and enables the component, then Update advances the index once
 * per interval and decides at the end of the list whether to wrap or finish. _playState gates all
 * of this: Update works only while Playing, and Idle makes the next Play start from the first
 * frame.
 */
#include "Core/Animation/FrameAnimation.h"

#include "render/SpriteDrawable.h"
#include "time/Time.h"

namespace Core::Animation {

FrameAnimation::FrameAnimation() : _animationEvent(std::make_unique<FramesAnimationEvent>()) {}

// Copies the settings only. The play state keeps its defaults, so a clone of a running animation
// begins Idle at frame 0.
FrameAnimation::FrameAnimation(const FrameAnimation& o)
    : Engine::Component(o),
      spriteRenderer(o.spriteRenderer),
      frameRate(o.frameRate),
      pingPongPlayMode(o.pingPongPlayMode),
      isStopLastFrame(o.isStopLastFrame),
      positionOffset(o.positionOffset),
      flipHorizontal(o.flipHorizontal),
      frames(o.frames),
      _animationEvent(std::make_unique<FramesAnimationEvent>()) {}

void FrameAnimation::OnCreate() { ResetAnimationState(); }

void FrameAnimation::Start() { Play(0); }

void FrameAnimation::ResetAnimationState() {
    _currentIndex = 0;
    _timer = 0;
    _playState = PlayState::Idle;
    _playCompleteTimes = 0;
    _isPlayingForward = true;
    // Clears the picture too, so a caller that wants one to remain has to show it again
    // afterwards.
    if (Engine::SpriteDrawable* r = spriteRenderer.Get()) r->SetSprite(static_cast<const Engine::Sprite*>(nullptr));
}

FramesAnimationEvent& FrameAnimation::Play(int playTimes) {
    // A play that follows a finished (or stopped) one starts over: kept on the last frame, the
    // index would otherwise run off the end at the first step and end a counted play at once.
    if (_playState == PlayState::Idle) {
        _currentIndex = 0;
        _timer = 0;
        _playCompleteTimes = 0;
    }
    // Called during a running play, this changes the target but keeps the frame and the cycles
    // already counted.
    _playTimes = playTimes;
    SetEnabled(true);
    _playState = PlayState::Playing;
    _isPlayingForward = true;
    // The length is taken once per Play. Frames added later are not stepped through until the next
    // Play, and Show checks the real size in case the list shrank.
    _currentFramesLength = int(frames.size());
    _hasValidSprites = _currentFramesLength > 0;
    if (Engine::SpriteDrawable* r = spriteRenderer.Get()) r->flipX = flipHorizontal;
    GetNode().SetLocalPosition({positionOffset.x, positionOffset.y, 0});
    if (_currentIndex >= _currentFramesLength) _currentIndex = 0;  // the frames changed meanwhile
    if (_hasValidSprites) Show(_currentIndex);
    return *_animationEvent;
}

void FrameAnimation::Pause() { _playState = PlayState::Pause; }

void FrameAnimation::Stop() {
    _playState = PlayState::Idle;
    ResetAnimationState();
}

void FrameAnimation::Replay() {
    Stop();
    Play(0);
}

void FrameAnimation::Show(int index) {
    if (index < 0 || index >= int(frames.size())) return;
    if (Engine::SpriteDrawable* r = spriteRenderer.Get()) r->SetSprite(frames[size_t(index)]);
}

bool FrameAnimation::Wrap() {
    if (_currentIndex >= 0 && _currentIndex < _currentFramesLength) return false;
    _currentIndex = _isPlayingForward ? 0 : _currentFramesLength - 1;
    return true;
}

void FrameAnimation::Update() {
    if (_playState != PlayState::Playing || !_hasValidSprites) return;
    _timer += Engine::Time::Dt();
    // At a frameRate of 10 the interval is 0.1 seconds.
    if (_timer < WaitInterval()) return;
    _timer = 0;  // leftover time is dropped: a slow frame never skips a picture
    if (_currentFramesLength == 1) return;

    if (!pingPongPlayMode) {
        _currentIndex += _isPlayingForward ? 1 : -1;
    } else if (_isPlayingForward) {
        // The direction turns on reaching an end frame, so the ends are not shown twice in a row:
        // four frames run 0, 1, 2, 3, 2, 1, 0, 1.
        if (++_currentIndex >= _currentFramesLength - 1) _isPlayingForward = false;
    } else {
        if (--_currentIndex <= 0) _isPlayingForward = true;
    }

    const bool leftRange = _currentIndex < 0 || _currentIndex >= _currentFramesLength;
    if (leftRange) {
        if (_playTimes == 0) {
            Wrap();
            _timer = 0;
        } else if (++_playCompleteTimes < _playTimes) {
            Wrap();
        } else {
            const int last = pingPongPlayMode ? 0 : _currentFramesLength - 1;
            _playState = PlayState::Idle;
            ResetAnimationState();
            // Has to follow the reset, which sets the index to 0 and blanks the renderer; Show
            // then restores a picture.
            if (isStopLastFrame) _currentIndex = last;
            Show(_currentIndex);
            // Raised last, so a listener that chains another play is not undone by the reset.
            _animationEvent->NotifyComplete();
            return;
        }
    }
    Show(_currentIndex);
}

}  // namespace Core::Animation
