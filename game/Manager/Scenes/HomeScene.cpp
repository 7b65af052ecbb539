#include "Manager/Scenes/HomeScene.h"

#include "Commons/Sounds/SoundManager.h"
#include "Core/ToolKits/Log.h"
#include "Manager/SceneManager.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"

namespace Manager::Scenes {

using Commons::Sounds::MixerType;
using Commons::Sounds::SoundManager;
using Commons::Sounds::SoundName;

void HomeScene::Start() { Load(); }

void HomeScene::Load() {
    _isStart = false;
    if (Engine::Ui::Button* button = startButton.Get())
        button->OnClick.Add(this, &HomeScene::OnStartButtonClick);
    if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadHomeSceneInitialPrefs();
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundName::Music_lounge_room, MixerType::Music, true);
}

void HomeScene::OnStartButtonClick() {
    // The fade takes a second before the load starts; presses in that time are the same request.
    if (_isStart) return;
    _isStart = true;
    if (Engine::Ui::Button* button = startButton.Get()) button->SetInteractive(false);
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopSound(MixerType::Music, 2.0f);
        sound->StopSound(MixerType::Voice, 1.5f);
        sound->PlaySound(SoundName::SFX_ui_click_2, MixerType::SFX, true);
        sound->PlaySound(SoundName::SFX_ui_enter_portal, MixerType::SFX, true);
    }
    if (SceneManager* scenes = SceneManager::Instance()) {
        scenes->FadeAndLoadScene(SceneManager::GameSceneName);
        return;
    }
    // Without the scene service there is no fade, but the button still leads into the battle.
    Core::ToolKits::Log::Warning("HomeScene: 没有场景服务，直接进入 {}", SceneManager::GameSceneName);
    Engine::Scenes::BeginLoad(SceneManager::GameSceneName).Commit();
}

}  // namespace Manager::Scenes
