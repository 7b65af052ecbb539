/*
 * The first Update sets the start flag before notifying listeners, then disables the component, so
 * the start is announced once.
 */
#include "Manager/Scenes/AutoBattleStart.h"

#include "Commons/Tools/GlobalEvents.h"
#include "Manager/GameManager.h"

namespace Manager::Scenes {

void AutoBattleStart::Update() {
    if (_started) return;
    _started = true;
    GameManager::IsStartGame = true;
    Commons::Tools::GlobalEvents::NotifyOnGameStateChanged(true);
    SetEnabled(false);
}

}  // namespace Manager::Scenes
