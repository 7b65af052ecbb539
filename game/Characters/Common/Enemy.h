#pragma once
// What every enemy shares: it enters at its row's spawn point on the right, walks left along its
// row into the house, and when it dies a natural death it may drop experience and equipment. The
// drop chances grow after every miss and live as long as the pooled object, so a reused enemy
// keeps its bonus.
#include <array>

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

    // Concrete enemies call these first and then add their own subscriptions.
    void OnSpawn() override;
    void OnReturn() override;

    // The drops of a natural death (on the character's OnDeath).
    void EnemyDeath(bool isNaturalDeath);

    const Core::ToolKits::Probability& ExpProbability() const { return _expProbability; }
    const Core::ToolKits::Probability& EquipProbability() const { return _equipProbability; }

protected:
    // Made with the object, never per life: an enemy killed in the frame it was spawned still
    // has its chances, and a reused one keeps the bonus of its misses.
    Core::ToolKits::Probability _expProbability{ExpDropChance, ""};
    Core::ToolKits::Probability _equipProbability{EquipDropChance, ""};

private:
    const EnemyData* _enemyData = nullptr;
};

}  // namespace Characters::Common
