#pragma once
// The card thrower: throws a fan of 17 playing cards at the nearest enemy in range, in any row,
// on every "throw-card" of its attack. It gambles with beans: a throw without a joker costs 5, a
// joker (or the black joker) wins 5, both jokers win 5 and a lasting bonus; at 0 beans it dies.
// Its bean count is drawn over its head ("20万").
#include <array>
#include <memory>
#include <vector>

#include "Characters/Common/Ally.h"
#include "Characters/Common/BuffModifier.h"

namespace Items::SkillEffects {
class ProjectileEffect;
}
namespace Commons::CustomComponent {
class SpriteNumber;
}

namespace Characters::Common {
class Enemy;
}

namespace Characters::Allies {

class Gambler_A1 : public Common::Ally {
    BF_COMPONENT(Gambler_A1)
public:
    struct Anim {
        static constexpr const char* playing_card_attack = "playing_card/attack";
    };
    struct Event {
        static constexpr const char* throw_card = "throw-card";
    };
    static constexpr int DefaultBeanCount = 20;
    static constexpr int BeanChangeCount = 5;
    static constexpr int CardsPerThrow = 17;
    static constexpr int BlackJokerIndex = 52;
    static constexpr int JokerIndex = 53;
    static constexpr const char* TemplatePath = "Prefabs/Characters/Gambler_A1";

    // Authored on the template.
    std::string projectile = "SO/Projectiles/CardProjectile";
    Engine::Ref<Commons::CustomComponent::SpriteNumber> beanNumberText;
    std::shared_ptr<Common::BuffModifier> luckyBuff;

    Gambler_A1();

    std::string GetDeathAnimationName() override { return "default/death"; }
    void OnAwake() override;
    void OnSpawn() override;
    void OnReturn() override;
    void TransitionToMove() override;
    void TransitionToIdle() override;
    void TransitionToAction() override;

    void ChangeBeanCount(int change) { SetBeanCount(_beanCount + change); }
    void SetBeanCount(int count);
    int BeanCount() const { return _beanCount; }
    Common::Enemy* TargetEnemy() const;
    const std::vector<std::shared_ptr<Items::SkillEffects::ProjectileEffect>>& Cards() const { return _cards; }

    static void BuildTemplate(Engine::Node& root);

private:
    friend struct GamblerAccess;  // tests decide which jokers a throw drew
    bool TryGetNearestEnemy();
    void AttackHandle();
    void OnProjectileSpriteIndexSelected(int index);
    void OnReceiveDamage(Common::Character* attacker, float damage);

    bool _hasJoker = false;
    bool _hasBlackJoker = false;
    bool _isAttackEvent = false;
    int _beanCount = DefaultBeanCount;
    Engine::Handle<Common::Character> _targetEnemy;
    int _frameCount = 0;
    std::vector<Common::Character*> _targetEnemies;  // the 17-entry target list, made once
    std::vector<std::shared_ptr<Items::SkillEffects::ProjectileEffect>> _cards;
};

}  // namespace Characters::Allies
