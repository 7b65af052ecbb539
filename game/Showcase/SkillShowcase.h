#pragma once
// The skill machinery on one stage: `breadfront --scene SkillShowcase`. A melon thrown on a
// tracking parabola at a target walking to and fro, exploding with area falloff on its
// neighbours; a fan of 17 cards on curved paths at a row of targets; a timed attack buff with its
// aura that ends by itself; a counter charm that hits back when its wearer is struck.
#include <memory>
#include <vector>

#include "core/Core.h"

namespace Items::SkillEffects {
class ProjectileEffect;
}

namespace Showcase {

class ShowcaseUnit;

class SkillShowcase : public Engine::Component {
    BF_COMPONENT(SkillShowcase)
public:
    static constexpr const char* kSceneName = "SkillShowcase";
    static constexpr const char* AuraBuffId = "SHOWCASE_AURA";
    static constexpr float MelonPeriod = 2.5f;
    static constexpr float CardPeriod = 3.5f;
    static constexpr float AuraPeriod = 6.0f;
    static constexpr float AuraDuration = 3.0f;
    static constexpr float StrikePeriod = 1.0f;

    SkillShowcase() = default;
    SkillShowcase(const SkillShowcase&) : Component() {}

    static void Build();

    void Update() override;

private:
    void Setup();
    ShowcaseUnit* Place(ShowcaseUnit* templ, Engine::Vec2 at, float health);
    void ShowDamageNumbers(ShowcaseUnit* unit);
    void RefreshAuraLabel();

    bool _ready = false;
    float _melonTimer = 0.5f, _cardTimer = 1.2f, _auraTimer = 0.8f, _strikeTimer = 0.6f, _auraParticleTimer = 0;
    int _counters = 0;
    Engine::Handle<ShowcaseUnit> _lobber, _gambler, _walker, _auraUnit, _wearer, _striker;
    std::vector<Engine::Handle<ShowcaseUnit>> _cardTargets;
    std::vector<std::shared_ptr<Items::SkillEffects::ProjectileEffect>> _effects;
    Engine::Handle<Engine::Node> _auraLabel, _counterLabel, _numberTemplate;
};

}  // namespace Showcase
