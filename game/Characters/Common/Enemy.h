#pragma once
// What every enemy shares: it enters at its row's spawn point on the right, walks left along its
// row, stops and strikes on its skeleton's "attack" event while an ally is in attack range, walks
// on once nobody is left, and dies where it walked into the house (a natural death: the defeat has
// begun by then). When it dies a natural death it may drop experience and equipment. The drop
// chances grow after every miss and live as long as the pooled object, so a reused enemy keeps
// its bonus. A concrete enemy adds its own reaction to hits and, where its blow differs, its own
// attack.
#include <array>
#include <string>

#include "Characters/Common/Character.h"
#include "Characters/Common/EnemyData.h"
#include "Core/ToolKits/Probability.h"
#include "events/Event.h"

namespace Characters::Common {

class Enemy : public Character {
public:
    static constexpr float ExpDropChance = 0.8f;
    static constexpr float EquipDropChance = 0.05f;
    // Experience of one drop: a whole number from 10 to 14, plus 10 per level above the first.
    static constexpr int ExpDropMin = 10;
    static constexpr int ExpDropMaxExclusive = 15;
    static constexpr int ExpDropPerLevel = 10;

    // Default spawn point of each row, just right of the row's entry.
    static constexpr std::array<Engine::Vec3, 6> EnemySpawnPosList{{
        {12.7f, 2.1f, 0}, {13.2f, 1.0f, 0}, {13.8f, -0.1f, 0},
        {14.6f, -1.2f, 0}, {15.3f, -2.3f, 0}, {15.9f, -3.4f, 0},
    }};

    // A drop raised by a dying enemy. The experience counter and the inventory listen here and
    // credit the drop; until they exist nothing is credited, the drop is only announced and logged.
    static inline Engine::Event<Enemy*, int> OnExpDropped;  // the enemy, the experience dropped
    static inline Engine::Event<Enemy*> OnEquipDropped;     // the enemy whose equipment drops

    CharacterType characterType() const final { return CharacterType::Enemy; }
    const EnemyData* enemyData() const { return _enemyData; }

    // A zero position puts the enemy at its row's spawn point; any other at that point.
    void Initialize(const Items::Cards::CardData* data, UI::Cell* cell, Engine::Vec2 position) final;
    // Three cells beyond the last column (while still right of it), along the row to half a cell
    // left of the first column, to just right of the door, and into the house.
    void GenerateMovePath(Controller::MovePath& path) override;

    struct AnimName {
        static constexpr const char* default_attack = "default/attack";
    };
    struct Event {
        static constexpr const char* attack = "attack";
    };

    // Concrete enemies call these first and then add their own subscriptions. The spawn ends in
    // the walk (state Move).
    void OnSpawn() override;
    void OnReturn() override;
    std::string GetDeathAnimationName() override { return "default/death"; }
    // Walks until an ally is in attack range, then attacks.
    void TransitionToMove() override;
    // The plain melee attack: the attack animation loops and every "attack" event strikes the
    // nearest target with the floating attack and its critical roll; at the end of a cycle with
    // nobody left in range it walks on.
    void TransitionToAction() override;

    // The drops of a natural death (on the character's OnDeath).
    void EnemyDeath(bool isNaturalDeath);

    const Core::ToolKits::Probability& ExpProbability() const { return _expProbability; }
    const Core::ToolKits::Probability& EquipProbability() const { return _equipProbability; }

protected:
    // The skeleton's "attack" event: the blow is due in this frame's attack hook.
    virtual void OnSkeletonAttackEvent() { _isAttackEvent = true; }
    // Each received hit, before it is subtracted; no reaction unless the enemy has one.
    virtual void OnReceiveDamageAnim(Character* /*attacker*/, float /*damage*/) {}

    bool _isAttackEvent = false;

    // Made with the object, never per life: an enemy killed in the frame it was spawned still
    // has its chances, and a reused one keeps the bonus of its misses.
    Core::ToolKits::Probability _expProbability{ExpDropChance, ""};
    Core::ToolKits::Probability _equipProbability{EquipDropChance, ""};

private:
    void OnAttackAnimComplete();
    // Walked all the way into the house.
    void OnMoveComplete();

    const EnemyData* _enemyData = nullptr;
};

}  // namespace Characters::Common
