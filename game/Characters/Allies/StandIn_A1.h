#pragma once
// The board's stand-in ally until the roster's allies exist: a plain figure that walks out of the
// house to its cell like every ally, steps up onto its line when an enemy stops it on the way,
// stands and takes the enemies' blows, dies, fades and goes back to its pool. It does not strike
// back; it has no weapon.
#include "Characters/Common/Ally.h"
#include "tween/Tween.h"

namespace Characters::Allies {

class StandIn_A1 : public Common::Ally {
    BF_COMPONENT(StandIn_A1)
public:
    static constexpr const char* TemplatePath = "Prefabs/Characters/StandIn_A1";

    std::string GetDeathAnimationName() override { return "default/death"; }
    void TransitionToMove() override;
    void TransitionToIdle() override;
    void OnDeath() override { StopBreathing(); }
    void OnReturn() override;

    // A copy of an ally definition that spawns this figure: the stats are the definition's, the
    // template is the stand-in's.
    static Common::AllyData RecordFrom(const Common::AllyData& definition);
    // The template registered under TemplatePath.
    static void BuildTemplate(Engine::Node& root);

private:
    void StopBreathing();
    Engine::TweenHandle _breathing;
};

}  // namespace Characters::Allies
