#pragma once
// The baker: walks to its cell, squats there (or where an enemy stops it) and every "生产时间"
// seconds bakes "生产数量" bread, which fly from its oven to the bread counter and are credited on
// arrival. It has no weapon; it keeps baking while an enemy stands in front of it.
#include <array>
#include <string_view>

#include "Characters/Common/Ally.h"

namespace Characters::Allies {

class Baker_A1 : public Common::Ally {
    BF_COMPONENT(Baker_A1)
public:
    struct AnimName {
        static constexpr const char* baker_squat_start = "baker/squat/start";
        static constexpr const char* baker_squat_idle_1 = "baker/squat/idle1";
        static constexpr const char* baker_squat_idle_2 = "baker/squat/idle2";
        static constexpr const char* baker_squat_death = "baker/squat/death";
        static constexpr const char* baker_squat_complete = "baker/squat/complete";
        static constexpr const char* baker_stand_run = "baker/stand/run";
        static constexpr const char* baker_stand_death = "baker/stand/death";
    };
    static constexpr std::array<std::string_view, 4> SquatBakerAnimQueue{
        AnimName::baker_squat_idle_1, AnimName::baker_squat_idle_1, AnimName::baker_squat_idle_1,
        AnimName::baker_squat_idle_2};
    static constexpr std::array<std::string_view, 5> SquatBakerStartAnimQueue{
        AnimName::baker_squat_start, AnimName::baker_squat_idle_1, AnimName::baker_squat_idle_1,
        AnimName::baker_squat_idle_1, AnimName::baker_squat_idle_2};
    static constexpr const char* TemplatePath = "Prefabs/Characters/Baker_A1";

    // Authored: where the bread starts its flight, from the Baker's base point (its oven).
    Engine::Vec2 breadSpawnLocalPos{0.35f, 0.45f};

    std::string GetDeathAnimationName() override;
    void OnSpawn() override;
    void OnStatsInitialized() override;
    void TransitionToMove() override;
    void TransitionToPrepare() override;
    void TransitionToAction() override;

    float ProductionTimer() const { return _productionTimer; }

    static void BuildTemplate(Engine::Node& root);

private:
    void OnReceiveDamage(Common::Character* attacker, float damage);
    void OnProduceBread(int count);

    float _productionTimer = 0;
    bool _isProductionCompletion = false;
};

}  // namespace Characters::Allies
