#pragma once
// The guitar player: walks to its cell, plays there for the rest of its life and, every
// "Buff刷新时间" seconds, gives the buff of its definition to every ally standing within "Buff范围"
// rows and columns of it. A neighbour that still has the buff gets its time restarted instead of a
// second copy, so two Bards side by side do not stack on the same ally.
#include <vector>

#include "Characters/Common/Ally.h"
#include "Commons/Sounds/SoundHandle.h"

namespace Characters::Allies {

class Bard_A1 : public Common::Ally {
    BF_COMPONENT(Bard_A1)
public:
    struct Anim {
        static constexpr const char* guitar_run = "guitar/run";
        static constexpr const char* guitar_idle = "guitar/idle";
        static constexpr const char* guitar_work = "guitar/work";
        static constexpr const char* guitar_death = "guitar/death";
    };
    static constexpr const char* BuffName = "BARD_1A_BUFF";
    static constexpr const char* TemplatePath = "Prefabs/Characters/Bard_A1";

    std::string GetDeathAnimationName() override { return Anim::guitar_death; }
    void OnSpawn() override;
    void OnStatsInitialized() override;
    void OnStart() override;
    void OnDeath() override { StopMusic(); }
    void OnReturn() override;
    void TransitionToMove() override;
    void TransitionToIdle() override;
    void TransitionToAction() override;

    // Seconds gathered towards the next release (tests read it).
    float BuffRefreshTime() const { return _buffRefreshTime; }

    static void BuildTemplate(Engine::Node& root);

private:
    void BuffReleaseHandle();
    void StopMusic();

    float _buffRefreshTime = 0;
    Commons::Sounds::SoundHandle _soundBGM;
    std::vector<UI::Cell*> _neighbours;  // kept between releases: a release every few seconds each
};

}  // namespace Characters::Allies
