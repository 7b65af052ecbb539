#pragma once
// The behaviour state of one character, the animations it plays and its walk along a path. The
// states hold no logic: the character runs the hook of the current state every frame and the
// concrete characters choose the next state there; this controller records the state, flags each
// change once and does the mechanical work.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Characters/Common/ICharacterController.h"
#include "Characters/Controller/AnimState.h"
#include "Characters/Controller/MovePath.h"
#include "Commons/Sounds/SoundHandle.h"
#include "core/Core.h"
#include "events/Event.h"
#include "render/SpriteDrawable.h"
#include "skeleton/Skeleton.h"

namespace Characters::Common {
class Character;
}

namespace Characters::Controller {

struct AnimCount {
    static constexpr int Loop = 0;
    static constexpr int Once = 1;
};

struct DefaultAnimName {
    static constexpr const char* default_idle = "default/idle";
    static constexpr const char* default_walk = "default/walk";
    static constexpr const char* default_run = "default/run";
    static constexpr const char* default_death = "default/death";
    static constexpr const char* default_get_up = "default/get_up";
    static constexpr const char* default_launch = "default/launch";
    static constexpr const char* default_mixed_hit = "default/mixed_hit";
    static constexpr const char* default_restrain = "default/restrain";
};

class AnimationController : public Common::ICharacterController {
public:
    static constexpr const char* StartingAnimationName = "starting";
    using Callback = std::function<void()>;

    explicit AnimationController(Common::Character& character);

    void Start() override {}
    void Spawn() override;
    void StatsInitialized() override {}
    void Update() override;
    void Return() override;

    AnimState animState() const { return _animState; }
    bool isReached() const { return _isReached; }
    bool MoveEnabled() const { return _moveEnable; }
    const MovePath& pathList() const { return _pathList; }
    const std::string& CurrentAnimationName() const { return _curAnimName; }

    void SetAnimState(AnimState newState);
    // True on the first read after a state change (and after spawn); reading clears it.
    bool ConsumeStateChange();

    void MovePlay();
    void MoveStop();
    void ProcessMovement();

    // Main track. The completion callback runs when the last play ends. A figure without a
    // skeleton, or a name the skeleton lacks, completes at once, so a death still fades out and
    // goes back to its pool.
    // While the character is dead only its death animation may replace what track 0 plays.
    bool PlayAnimation(std::string_view animationName, int playCount, Callback completeCallback = {});
    // A sequence on track 0, the last one looping when isLoopLast; the callback runs when the last
    // one completes. Empty: nothing is played and the entry is empty.
    Engine::AnimHandle PlayAnimations(std::span<const std::string_view> animationNames, bool isLoopLast,
                                      Callback completeCallback = {});
    // Over the main animation on an upper track (hit reactions on 1, getting up on 2). With a play
    // count other than 0 and isClearTrack, the layer fades out over 0.2 s once the last play ends.
    // Returns the first play's entry.
    Engine::AnimHandle PlayMixedAnimation(std::string_view animationName, int playCount, int trackIndex,
                                          bool isClearTrack);
    // A sequence on an upper track; returns the last entry. Without loopLast and with isClearTrack
    // the layer fades out once the last one ends.
    Engine::AnimHandle SetMixedAnimations(std::span<const std::string_view> animationNames, bool loopLast,
                                          int trackIndex, bool isClearTrack);
    static constexpr float MixedTrackFadeOut = 0.2f;

    // The skeleton's user events by name, from any track. A second handler under the same name
    // replaces the first.
    void SetSkeletonEvent(const std::string& eventName, Callback action);
    // By view: the names are literals, and a long one made into a string allocated on each removal.
    void RemoveSkeletonEvent(std::string_view eventName);
    bool HasSkeletonEvent(std::string_view eventName) const { return _eventHandlers.count(eventName) != 0; }

    void Restrained(bool isRestrain);
    // The ally walks back into the house without fighting and leaves the board when it arrives.
    // Nothing for a character that is not an ally.
    void ReturnToSpawnPoint();
    bool IsReturnToSpawnPoint() const { return _isReturnToSpawnPoint; }

    // The drawn figure: its alpha (0 keeps a fresh character invisible until its first play) and its
    // facing (horizontal scale 1 faces right, -1 left).
    float SkeletonAlpha() const { return _skeletonAlpha; }
    Engine::Skeleton* skeleton() const { return skeletonComponent.Get(); }
    std::shared_ptr<const Engine::SkeletonData> skeletonDataAsset() const;
    // -1 when the skeleton is authored facing the other way (mirrored at setup), otherwise 1.
    float SkeletonDirection() const;
    Engine::Handle<Engine::Skeleton> skeletonComponent;
    void SetSkeletonAlpha(float alpha);
    void SetSkeletonScaleX(float scaleX);

private:
    Common::Character* _character;
    bool _stateChangeFlag = false;
    bool _isReached = false;
    std::string _curAnimName;
    AnimState _animState = AnimState::Move;
    bool _moveEnable = false;
    bool _isReturnToSpawnPoint = false;
    bool _movePointCheck = false;
    Commons::Sounds::SoundHandle _stepSound;
    std::map<std::string, Engine::Connection, std::less<>> _eventHandlers;
    Engine::Connection _returnWalkDone;
    MovePath _pathList;
    float _skeletonAlpha = 1;
    // A figure drawn with sprites instead of a skeleton fades through these (found once).
    std::vector<Engine::Handle<Engine::SpriteDrawable>> _figureSprites;
};

}  // namespace Characters::Controller
