#include "Manager/GameManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/CharacterInteraction.h"
#include "Characters/Common/EnemyDataList.h"
#include "Commons/AnimationCurveData.h"
#include "Commons/MaterialsData.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/AllowHidePool.h"
#include "Commons/Tools/Const.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/Log.h"
#include "Manager/BattleRecorder.h"
#include "Manager/SceneManager.h"
#include "assets/Assets.h"
#include "input/Platform.h"
#include "random/Random.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "camera/Camera.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Text.h"
#include "ui/UiTweens.h"

namespace Manager {

namespace {
constexpr std::array<float, 6> kDefenseLineX{10.0f, 10.6f, 11.2f, 12.1f, 12.7f, 13.3f};
}

float GameManager::GetDefenseLinePositionX(int row) {
    if (row < 0 || row >= static_cast<int>(kDefenseLineX.size())) throw std::out_of_range("row");
    return kDefenseLineX[static_cast<size_t>(row)];
}

void GameManager::UIScale(float scale) {
    if (!(scale > 0) || !std::isfinite(scale)) {
        Core::ToolKits::Log::Warning("GameManager: 界面缩放 {} 无效，保持原样", scale);
        return;
    }
    if (Engine::Ui::Canvas* canvas = uiCanvas.Get()) canvas->SetReferenceResolution({1920 / scale, 1080 / scale});
}

namespace {
void LeaveBattle(const char* sceneName) {
    GameManager::IsStartGame = false;
    if (auto* sound = Commons::Sounds::SoundManager::Instance()) sound->StopAllSound(0);
    if (SceneManager* scenes = SceneManager::Instance()) {
        scenes->FadeAndLoadScene(sceneName);
    } else {
        // Without the scene service there is no fade; the player still gets where they asked.
        Core::ToolKits::Log::Error("GameManager: 没有场景服务，直接切换到 {}", sceneName);
        Engine::Time::SetScale(1);
        Engine::Scenes::BeginLoad(sceneName).Commit();
    }
    Commons::Tools::GlobalEvents::NotifyOnGameStateChanged(false);
}
}  // namespace

void GameManager::PauseGame() {
    ++_pauseHolds;
    if (auto* sound = Commons::Sounds::SoundManager::Instance()) sound->PauseAllSound(0);
    Engine::Time::SetScale(0);
    IsPaused = true;
}

void GameManager::ResumeGame() {
    if (_pauseHolds > 0) --_pauseHolds;
    if (_pauseHolds > 0) return;  // another popup still holds the battle
    if (auto* sound = Commons::Sounds::SoundManager::Instance()) sound->UnPauseAllSound();
    Engine::Time::SetScale(1);
    IsPaused = false;
}

void GameManager::RestartGame() { LeaveBattle(SceneManager::GameSceneName); }
void GameManager::ReturnToHome() { LeaveBattle(SceneManager::HomeSceneName); }

Engine::TweenHandle GameManager::MainCameraMove(float targetX, float duration) {
    GameManager* game = Instance();
    Engine::Camera* camera = game ? game->mainCamera.Get() : nullptr;
    if (!camera) return _cameraMoveTween;
    const float x = camera->GetNode().Position().x;
    if (x > PosXMax || x < PosXMin) return _cameraMoveTween;
    _cameraMoveTween.Kill();
    const float to = std::clamp(targetX, PosXMin, PosXMax);
    _cameraMoveTween = Engine::Tweens::Animate(Engine::Tweens::PositionX(&camera->GetNode()), to, duration)
                           .Ease(Engine::Ease::InOutSine);
    return _cameraMoveTween;
}

void GameManager::ShowTips(std::string_view tipsText) {
    // The scene hands over the hint after the manager exists; its text is found on first use.
    if (!_tipsText)
        if (Engine::Ui::Group* group = tips.Get()) _tipsText = group->GetNode().FindBelow<Engine::Ui::Text>(true);
    if (Engine::Ui::Text* text = _tipsText.Get()) text->SetText(std::string(tipsText));
    Engine::Ui::Group* group = tips.Get();
    if (!group || std::abs(group->Alpha() - 1.0f) < 1e-4f) return;
    _fadeTweener.Kill();
    _fadeTweener = Engine::Ui::Tween::Alpha(group, 1, TipsFadeDuration);
}

void GameManager::HideTips() {
    Engine::Ui::Group* group = tips.Get();
    if (!group) return;
    _fadeTweener.Kill();
    _fadeTweener = Engine::Ui::Tween::Alpha(group, 0, TipsFadeDuration);
}

void GameManager::HideCharacterAndShowCellCard(bool isHide, std::string_view tipsText) {
    if (!isHide) HideTips();
    else if (!tipsText.empty()) ShowTips(tipsText);
    // No character opens its details while a card is being placed or allies are being sent home.
    Characters::Common::CharacterInteraction::IsCharacterClickEnabled = !isHide;
    if (auto* pools = Commons::Tools::PoolManager::Instance()) {
        pools->HideParent(Commons::Tools::AllowHidePool::AllyUnits, isHide);
        pools->HideParent(Commons::Tools::AllowHidePool::EnemyUnits, isHide);
    }
}

void GameManager::OnClickHandCard(Items::Cards::Card*, bool isSelect) {
    if (!IsStartGame) return;
    HideCharacterAndShowCellCard(isSelect, isSelect ? Commons::Tools::Const::SetCharacterOnCellTips : std::string_view{});
}

void GameManager::OnRemoveCharButtonChanged(bool isActive) {
    if (!IsStartGame) return;
    HideCharacterAndShowCellCard(isActive,
                                 isActive ? Commons::Tools::Const::RemoveCharacterOnCellTips : std::string_view{});
}

void GameManager::OnCardDropped(Items::Cards::Card*) { HideCharacterAndShowCellCard(false, {}); }

void GameManager::OnMapDrag(Commons::Tools::MapDragType type) {
    // The player's drag wins over a pan still under way.
    if (type == Commons::Tools::MapDragType::StartDrag) _cameraMoveTween.Kill();
}

void GameManager::Start() {
    using Commons::Tools::GlobalEvents;
    GlobalEvents::OnClickHandCard.Add(this, &GameManager::OnClickHandCard);
    GlobalEvents::OnRemoveCharButtonChanged.Add(this, &GameManager::OnRemoveCharButtonChanged);
    GlobalEvents::OnCardDropped.Add(this, &GameManager::OnCardDropped);
    GlobalEvents::OnMapDrag.Add(this, &GameManager::OnMapDrag);
    _listening = true;
}

void GameManager::OnCreate() {
    Engine::Instance<GameManager>::Set(this);
    IsStartGame = false;
    // Character taps start accepted with each battle (a battle left during a placement must not
    // leave them off); characters made later never switch them back on.
    Characters::Common::CharacterInteraction::IsCharacterClickEnabled = true;
    // A battle left from the pause menu starts the next one unpaused (the scene change ended the
    // pause of game time; the flag and the holds must follow).
    IsPaused = false;
    _pauseHolds = 0;
    // The clock's ticks, or the run's --seed so a battle can be replayed.
    const int32_t seed = Engine::Random::SeedFromClock();
    TouchSupported = Engine::Platform::HasTouch();
    // Recorded from here so it can be resumed (or, resuming, put back where the record began).
    BattleRecorder::BattleCreated(seed);
    curveDataSO = Engine::Assets::Get<Commons::AnimationCurveData>(Commons::AnimationCurveData::AssetPath);
    if (auto materials = Engine::Assets::Get<Commons::MaterialsData>(Commons::MaterialsData::AssetPath))
        materialsData = std::make_shared<Commons::MaterialsData>(*materials);
    else
        materialsData = std::make_shared<Commons::MaterialsData>();
    materialsData->Initialize();
    allyDataSO = Engine::Assets::Get<Characters::Common::AllyDataList>(Characters::Common::AllyDataList::AssetPath);
    enemyDataSO = Engine::Assets::Get<Characters::Common::EnemyDataList>(Characters::Common::EnemyDataList::AssetPath);
}

void GameManager::OnDestroying() {
    if (_listening) {
        using Commons::Tools::GlobalEvents;
        GlobalEvents::OnClickHandCard.Remove(this, &GameManager::OnClickHandCard);
        GlobalEvents::OnRemoveCharButtonChanged.Remove(this, &GameManager::OnRemoveCharButtonChanged);
        GlobalEvents::OnCardDropped.Remove(this, &GameManager::OnCardDropped);
        GlobalEvents::OnMapDrag.Remove(this, &GameManager::OnMapDrag);
        _listening = false;
    }
    // The pan belongs to this battle's camera; a newer battle's manager keeps its own.
    if (Instance() == this) {
        _cameraMoveTween.Kill();
        _cameraMoveTween.Reset();
    }
    Engine::Instance<GameManager>::ClearIf(this);
}

}  // namespace Manager
