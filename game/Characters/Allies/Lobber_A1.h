#pragma once
// The melon thrower: walks to its cell, sets up its catapult there (or where an enemy stops it)
// and lobs a melon at the first opponent in its row on every "melon_shoot" of its attack loop.
// The melon itself is the projectile asset's skill effects, cloned for every life, which fly on
// the attack-start event this character raises and deal their damage on arrival.
#include <memory>
#include <vector>

#include "Characters/Common/Ally.h"

namespace Items::SkillEffects {
class ProjectileEffect;
}

namespace Characters::Allies {

class Lobber_A1 : public Common::Ally {
    BF_COMPONENT(Lobber_A1)
public:
    struct Anim {
        static constexpr const char* melonpult_ready_attack = "melonpult/ready/attack";
        static constexpr const char* melonpult_ready_death = "melonpult/ready/death";
        static constexpr const char* melonpult_ready_idle = "melonpult/ready/idle";
        static constexpr const char* melonpult_stand_prepare = "melonpult/stand/prepare";
        static constexpr const char* melonpult_stand_run = "melonpult/stand/run";
        static constexpr const char* melonpult_stand_death = "melonpult/stand/death";
    };
    struct Event {
        static constexpr const char* melon_shoot = "melon_shoot";
        static constexpr const char* audio_melon_fall_ground = "audio_melon_fall_ground";
        static constexpr const char* audio_melon_shoot = "audio_melon_shoot";
        static constexpr const char* audio_character_fall = "audio_character_fall";
    };
    static constexpr const char* TemplatePath = "Prefabs/Characters/Lobber_A1";

    // Authored on the template.
    std::string melonProjectile = "SO/Projectiles/MelonProjectile";
    std::string characterFallSound = "Char_fall";
    std::string melonFallGroundSound = "Char_melon_fall_ground";
    std::string melonShootSound = "Char_melon_shoot";

    std::string GetDeathAnimationName() override;
    void OnSpawn() override;
    void OnReturn() override;
    void TransitionToMove() override;
    void TransitionToPrepare() override;
    void TransitionToIdle() override;
    void TransitionToAction() override;

    // The melon effects of this life.
    const std::vector<std::shared_ptr<Items::SkillEffects::ProjectileEffect>>& Melons() const { return _melons; }

    static void BuildTemplate(Engine::Node& root);

private:
    void OnReceiveDamage(Common::Character* attacker, float damage);

    bool _isAttackEvent = false;
    std::vector<std::shared_ptr<Items::SkillEffects::ProjectileEffect>> _melons;
    std::vector<Common::Character*> _targets;  // the one-entry target list of a throw
};

}  // namespace Characters::Allies
