#pragma once
// Until the battle scene has its start button, the battle starts by itself once the scene has
// opened: on the scene's first frame (after every component of the scene has registered its
// handlers before that frame) it does what the button will do for the enemy waves and the
// automatic bread — IsStartGame and OnGameStateChanged(true). The start button replaces this
// component; delete it then.
#include "core/Core.h"

namespace Manager::Scenes {

class AutoBattleStart : public Engine::Component {
    BF_COMPONENT(AutoBattleStart)
public:
    void Update() override;

private:
    bool _started = false;
};

}  // namespace Manager::Scenes
