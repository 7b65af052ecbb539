/*
 * Runs the battle scene's two timed interface sequences and the actions of its two buttons. Start
 * begins the camera pan, and the pan's completion launches the first step list. A press of the
 * start button sets the global IsStartGame flag, launches the second list, announces the new state
 * and then hands out the gifts. Both lists run through UIAnimationRoutine, which leaves the work
 * of a step to Apply.
 */
#include "Manager/Scenes/GameScene.h"

#include <stdexcept>

#include "Characters/Common/Equipment.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Core/ToolKits/Extensions.h"
#include "Core/ToolKits/Log.h"
#include "Core/UI/DynamicUI.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "UI/Menu/BuffCardPopup.h"
#include "UI/Menu/InventoryPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "ui/Button.h"
#include "ui/Group.h"

namespace Manager::Scenes {

using Commons::Sounds::MixerType;
using Commons::Sounds::SoundManager;
using Commons::Sounds::SoundName;

void GameScene::Apply(const UIAnimator& step) {
    Core::UI::DynamicUI* popup = step.dynamicUI.Get();
    // A step whose popup is unset or gone is skipped, yet its action is still checked, so an
    // invalid value throws even without a popup.
    switch (step.action) {
        case UIAction::Show:
            if (popup) popup->PopupShow(0);
            break;
        case UIAction::Hide:
            if (popup) popup->PopupHide(0);
            break;
        default: throw std::out_of_range("action");
    }
}

// The list is taken by value because the coroutine outlives the call: its frame keeps this copy
// across the waits, whatever happens to the scene's own vector.
Engine::Routine GameScene::UIAnimationRoutine(std::vector<UIAnimator> uiArray) {
    for (const UIAnimator& step : uiArray) {
        // Delays add up along the list. With the opening list of 0, 0.08, 0.08, 0.1, 0.1, 0.15 and
        // 0, the start button comes in after 0.51 seconds and the back button follows without a
        // further wait.
        if (step.delay > 0) co_await Engine::Seconds(step.delay);
        Apply(step);
    }
}

void GameScene::SetButtonsInteractable(bool interactable) {
    for (Engine::Ui::Button* button : {combatStartButton.Get(), combatBackButton.Get()})
        if (button) button->SetInteractive(interactable);
}

void GameScene::Start() {
    if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadGameSceneInitialPrefs();
    else Core::ToolKits::Log::Warning("GameScene: 没有场景服务，使用默认界面缩放与音量");
    SetButtonsInteractable(true);

    Engine::Handle<GameScene> self(this);
    // The pan ends two seconds later, when the scene may already be gone, so the callback goes
    // through a handle instead of using this.
    GameManager::MainCameraMove(OpeningCameraX, CameraMoveDuration).OnDone([self] {
        if (GameScene* scene = self.Get()) scene->StartRoutine(UIAnimationRoutine(scene->cameraMoveEndUIAnimators));
    });
    _opened = true;

    // The lists bring the buttons in with their popups.
    for (Engine::Ui::Button* button : {combatStartButton.Get(), combatBackButton.Get()})
        if (button)
            if (auto* group = button->GetNode().FindAbove<Engine::Ui::Group>())
                Core::ToolKits::Extensions::SetCanvasActive(group, false);

    if (Engine::Ui::Button* start = combatStartButton.Get())
        start->OnClick.Add(this, &GameScene::OnCombatStartButtonClick);
    if (Engine::Ui::Button* back = combatBackButton.Get()) back->OnClick.Add(this, &GameScene::OnCombatBackButtonClick);
}

void GameScene::OnCombatStartButtonClick() {
    // The button fades out over its list's duration; a second press in that time starts nothing.
    if (GameManager::IsStartGame) return;
    SetButtonsInteractable(false);
    if (auto* hand = UI::Popups::CardHandPopup::Instance()) hand->FillEmptySlot();
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundName::Music_garden_theme, MixerType::Music, true);
    // Set before the notification below, so listeners that read the flag already see a running
    // battle, and a repeated press returns early.
    GameManager::IsStartGame = true;
    GameManager::MainCameraMove(BattleCameraX, CameraMoveDuration);
    StartRoutine(UIAnimationRoutine(combatStartUIAnimators));
    Core::ToolKits::Log::Info("GameScene: 战斗开始");
    // EnemySpawnManager listens to this and begins spawning on its next update.
    Commons::Tools::GlobalEvents::NotifyOnGameStateChanged(true);
    GiveRandomBuffCard();
    GiveAllEquipments();
}

void GameScene::GiveRandomBuffCard() {
    // Drawn with the battle's generator, so a seed replays the same starting card.
    if (auto* popup = UI::Menu::BuffCardPopup::Instance()) {
        popup->AddBuffCard(Commons::Tools::SpawnFactory::SpawnBuffCardByRandom());
        Core::ToolKits::Log::Warning("Add A Random Buff Card");
    } else {
        Core::ToolKits::Log::Warning("GameScene: 没有增益卡面板，不发放开局增益卡");
    }
}

void GameScene::GiveAllEquipments() {
    UI::Menu::InventoryPopup* inventory = UI::Menu::InventoryPopup::Instance();
    // The pieces are spawned before it is known whether anything can hold them; without an
    // inventory they go back to the pool instead of staying in the scene unowned.
    for (Characters::Common::Equipment* piece : Commons::Tools::SpawnFactory::SpawnAllEquip()) {
        if (inventory) {
            inventory->AddEquip(piece);
        } else if (auto* pools = Commons::Tools::PoolManager::Instance()) {
            Core::ToolKits::Log::Warning("GameScene: 没有背包，{} 放回对象池", piece->equipId());
            pools->Recycle(piece);
        }
    }
    Core::ToolKits::Log::Warning("Add All Equipments");
}

void GameScene::OnCombatBackButtonClick() {
    // Disabled first, so a second press cannot request the return again while the scene is being
    // left.
    SetButtonsInteractable(false);
    GameManager::ReturnToHome();
}

}  // namespace Manager::Scenes
