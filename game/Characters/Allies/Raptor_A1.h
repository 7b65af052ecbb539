#pragma once
// The eagle: waits at its cell, and when an opponent is in range and its attack interval has
// passed it turns into an eagle, flies to the target's head, grabs it (restraint), carries it back
// and up, drops it and deals its attack as the target lands; then it flies back to its place.
// Every step re-checks the target: one that died, was removed or went back to its pool is let go
// and the eagle returns.
#include <vector>

#include "Characters/Common/Ally.h"
#include "tween/Tween.h"

namespace Characters::Allies {

class Raptor_A1 : public Common::Ally {
    BF_COMPONENT(Raptor_A1)
public:
    struct Anim {
        static constexpr const char* eagle_idle_curse = "eagle/idle_curse";
        static constexpr const char* eagle_fly = "eagle/fly";
        static constexpr const char* eagle_go_back = "eagle/go_back";
        static constexpr const char* eagle_shapeshift = "eagle/shapeshift";
    };
    static constexpr float EagleFlySpeed = 8;     // world units per second
    static constexpr float UpdateInterval = 0.1f; // seconds between re-aims of the flight
    static constexpr Engine::Vec2 MoveOffset{5, 2};
    static constexpr const char* TemplatePath = "Prefabs/Characters/Raptor_A1";

    // Authored on the template.
    std::string shapeshiftSound = "Char_shapeshift_eagle";
    std::string eagleFlySound = "Char_eagle_fly";

    static float GetFlyDuration(Engine::Vec3 a, Engine::Vec3 b);
    static float GetFlyDuration(float distance);

    std::string GetDeathAnimationName() override { return "default/death"; }
    void OnSpawn() override;
    void OnStatsInitialized() override;
    void OnDeath() override;
    void OnReturn() override;
    void TransitionToMove() override;
    void TransitionToIdle() override;
    void TransitionToPrepare() override;
    void TransitionToAction() override;
    void TransitionToGoBack() override;

    // The character being attacked or carried, or none.
    Common::Character* AttackTarget() const;
    bool IsCarrying() const { return _holding; }

    static void BuildTemplate(Engine::Node& root);

private:
    bool TryGetValidTarget();
    bool StartMoveTween();
    void OnMoveUpdate();
    void StartFollowTween();
    void OnFollowUpdate();
    void OnFollowComplete();
    // Stops both flights; a target still held is let go (it falls and gets up, unhurt).
    void StopTweens();
    void ReleaseHeldTarget(bool withDamage);
    void EnterGoBack();

    bool _isAttacked = false;
    Engine::Vec3 _originalPosition{};
    float _timer = 0;
    Engine::Handle<Common::Character> _attackTarget;
    float _triggeredIdleSoundTimer = 0;
    Engine::TweenHandle _movementTweener;
    Engine::TweenHandle _followTweener;
    Engine::TweenHandle _returnTweener;
    double _lastUpdateTimestamp = 0;
    std::vector<Common::Character*> _struck;  // the one target of an attack, for its start and end events
    bool _holding = false;  // a target is restrained by this eagle and not yet dropped
    int _row = 0;           // the row of this life's cell; the cell goes when the eagle is sent home
};

}  // namespace Characters::Allies
