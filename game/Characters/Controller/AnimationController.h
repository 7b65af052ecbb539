#pragma once
// The behaviour state of one character, the animations it plays and its walk along a path. The
// states hold no logic: the character runs the hook of the current state every frame and the
// concrete characters choose the next state there; this controller records the state, flags each
// change once and does the mechanical work.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Characters/Common/ICharacterController.h"
#include "Characters/Controller/AnimState.h"
#include "Characters/Controller/MovePointInfo.h"
#include "Commons/Sounds/SoundHandle.h"
#include "core/Core.h"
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
    bool PlayAnimation(const std::string& animationName, int playCount, Callback completeCallback = {});

    void Restrained(bool isRestrain);

    // The drawn figure: its alpha (0 keeps a fresh character invisible until its first play) and its
    // facing (horizontal scale 1 faces right, -1 left).
    float SkeletonAlpha() const { return _skeletonAlpha; }
    Engine::Skeleton* skeleton() const { return skeletonComponent.Get(); }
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
    MovePath _pathList;
    float _skeletonAlpha = 1;
};

}  // namespace Characters::Controller
