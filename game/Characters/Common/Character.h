#pragma once
// The base of every unit on the board. A character is a component on a template; the pools clone
// the template once and hand the same object out for many lives, so everything that belongs to a
// life is reset in Spawn and Return, and everything that belongs to the object is built once on
// creation. The character is a thin shell around its controllers, which it drives in a fixed order.
#include <memory>
#include <string>

#include "Characters/Common/AttackInfo.h"
#include "Characters/Common/CharacterAction.h"
#include "Characters/Common/CharacterType.h"
#include "Characters/Controller/MovePath.h"
#include "Commons/Tools/IPoolable.h"
#include "core/Core.h"
#include "events/Event.h"
#include "physics/Collider.h"
#include "render/SpriteDrawable.h"

namespace Items::Cards {
class CardData;
}
namespace UI {
class Cell;
}

namespace Characters::Controller {
class AnimationController;
class BuffController;
class CharShadowFitter;
class CombatController;
class EffectsController;
class EquipmentManager;
class EventManager;
class StatsController;
class VoiceController;
}  // namespace Characters::Controller

namespace Characters::Common {

class CharacterHealthBar;

class Character : public Engine::Component, public Commons::Tools::IPoolable {
public:
    Character();
    // A clone copies only what the template authored: controllers belong to one object and are
    // built again by the copy's own creation.
    Character(const Character& other);
    ~Character() override;

    // ---- parts found or built on creation ---------------------------------------------------------
    Engine::Ref<Engine::Collider> rayCollider;     // "RayCollider": the body other rows' rays hit
    Engine::Ref<Engine::Collider> buttonCollider;  // "HeadFollower/ButtonCollider": the click area
    std::unique_ptr<Controller::CombatController> combat;
    std::unique_ptr<Controller::AnimationController> animator;
    std::unique_ptr<Controller::EffectsController> effector;
    std::unique_ptr<Controller::StatsController> stats;
    std::unique_ptr<Controller::BuffController> buff;
    Engine::Ref<CharacterHealthBar> healthBar;
    std::unique_ptr<Controller::EquipmentManager> equipManager;
    std::unique_ptr<Controller::EventManager> eventManager;
    Engine::Ref<Controller::CharShadowFitter> shadow;
    Engine::Ref<Engine::SpriteDrawable> meshRenderer;  // the drawing of "Skeleton"

    Engine::Node* chestFollower() const { return _chestFollower.Get(); }
    Engine::Node* headFollower() const { return _headFollower.Get(); }
    const Items::Cards::CardData* characterData() const { return _characterData; }

    std::string charId;
    std::string charName;
    Engine::Handle<UI::Cell> currentCell;  // the board cell of this life; none after return
    // Authored: the template's own layer index (the effects controller restores it after a
    // highlight); before the first frame it becomes the mask of the opposite side.
    int attackTargetLayer = 0;

    // ---- derived ------------------------------------------------------------------------------------
    bool isEnemyInBlockedRange() const;
    bool isEnemyInAttackRange() const;
    Engine::Node* SkeletonNode() const { return _skeletonNode.Get(); }
    Engine::Vec3 HeadPosition() const;
    void HeadPosition(Engine::Vec3 point);  // moves the whole character so the head lands on point
    Engine::Vec2 ChestPosition() const;
    Engine::Vec2 ShadowPosition() const;   // the ground point
    Engine::Vec2 position2D() const;
    bool isDeath() const;
    bool Selectable() const;
    void Selectable(bool value);
    // Ally for allies, Enemy for enemies, Neutral for anything else.
    virtual CharacterType characterType() const { return CharacterType::Neutral; }
    static CharacterType TypeOf(const Character* character) {
        return character ? character->characterType() : CharacterType::Neutral;
    }
    // The board row this character fights in: its cell's row, or the row its feet stand in.
    int Row() const;

    // ---- what characters did, for observers of the battle -------------------------------------
    // The actor, its act, the other character it acted on (or none) and the act's number (see
    // CharacterAction). Raised where the act happens; nothing in play listens, so the battle log
    // can record the acts without any character knowing the log.
    static inline Engine::Event<Character*, CharacterAction, Character*, int> OnAction;
    void NotifyAction(CharacterAction action, Character* other = nullptr, int number = 0) {
        OnAction.Raise(this, action, other, number);
    }

    // ---- pool life ------------------------------------------------------------------------------
    void Spawn() final;
    void Return() final;
    // data: the definition record, immutable and cached for the run.
    virtual void Initialize(const Items::Cards::CardData* data, UI::Cell* cell, Engine::Vec2 position);

    void SetColliderEnable(bool enable);
    void KillSelf();
    void HandleDeath(bool hasAnimation, bool isNaturalDeath);
    void DestroyCharacter(float delay);
    // Back to the pool at once (the pool calls Return).
    void ReturnToPool();
    // True from Return until the next Spawn, and before the first Spawn.
    bool IsInPool() const { return _inPool; }

    // ---- engine hooks ---------------------------------------------------------------------------
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroying() override;

    // ---- what concrete characters fill in --------------------------------------------------------
    virtual std::string GetDeathAnimationName() = 0;
    virtual void GenerateMovePath(Controller::MovePath& path) = 0;
    virtual void OnAwake() {}
    virtual void OnSpawn() {}
    virtual void OnStatsInitialized() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnDeath() {}
    virtual void OnReturn() {}
    virtual void TransitionToMove() {}
    virtual void TransitionToIdle() {}
    virtual void TransitionToPrepare() {}
    virtual void TransitionToAction() {}
    virtual void TransitionToGoBack() {}
    virtual void TransitionToShapeshift() {}

protected:
    std::unique_ptr<Controller::VoiceController> voice;
    float _zRandomOffset = 0;
    bool _selectable = true;

private:
    void BuildControllers();

    Engine::Ref<Engine::Node> _chestFollower;
    Engine::Ref<Engine::Node> _headFollower;
    Engine::Ref<Engine::Node> _skeletonNode;
    const Items::Cards::CardData* _characterData = nullptr;
    bool _inPool = true;
};

}  // namespace Characters::Common
