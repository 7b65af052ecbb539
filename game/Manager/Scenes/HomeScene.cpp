/*
 * Runs the title screen from its first frame to the jump into battle. Start either shows the
 * statement and waits for its confirm event or goes straight to Load, which hooks up the buttons,
 * starts the blink and the music and picks one of two entrances by the static first-load flag.
 * Both buttons lead to OnStartButtonClick, which sets _isStart, plays the zoom and asks for the
 * battle scene once the zoom is done. Clicks are ignored until _loaded is set and again after
 * _isStart is. Delayed callbacks hold a Handle, because their target may be gone by the time they
 * fire.
 */
#include "Manager/Scenes/HomeScene.h"

#include "Commons/Sounds/SoundManager.h"
#include "Core/ToolKits/Extensions.h"
#include "Core/ToolKits/Log.h"
#include "Manager/BattleRecorder.h"
#include "Manager/SceneManager.h"
#include "UI/Buttons/MenuItemButton.h"
#include "UI/Components/EscapeKey.h"
#include "UI/Popups/GameStatementPopup.h"
#include "assets/Templates.h"
#include "core/Frame.h"
#include "prefs/Prefs.h"
#include "scenes/Scenes.h"
#include "skeleton/SkeletonImage.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"
#include "ui/UiTweens.h"

namespace Manager::Scenes {

using Commons::Sounds::MixerType;
using Commons::Sounds::SoundManager;
using Commons::Sounds::SoundName;
using Core::ToolKits::Extensions;

namespace {
// The local static lets the hook be added once per process, however many title screens are
// created.
void EnsureResetHook() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::Frame::AddResetHook(&HomeScene::ResetFirstLoad);
}

// Drops the alpha to 0 before the tween starts, so a group that was hidden or half faded still
// comes in from nothing. A null group is skipped, so callers can pass a reference that was never
// found.
void FadeGroupIn(Engine::Ui::Group* group, float duration) {
    if (!group) return;
    Extensions::SetCanvasActive(group, true);
    group->SetAlpha(0);
    Engine::Ui::Tween::Alpha(group, 1.0f, duration).Unscaled();
}
}  // namespace

UI::Popups::GameStatementPopup* HomeScene::Statement() const { return _statement.Get(); }
Engine::Ui::Text* HomeScene::StartButtonTextLabel() const { return _startButtonText.Get(); }

// Looks up the groups and the label from the references set so far and leaves a field alone where
// its reference is still empty. Running it again is harmless, and Start relies on that.
void HomeScene::OnCreate() {
    EnsureResetHook();
    if (Engine::Ui::Button* button = startButton.Get()) {
        _startBtnGroup = button->GetNode().Find<Engine::Ui::Group>();
        _startButtonText = button->GetNode().FindBelow<Engine::Ui::Text>();
    }
    if (Engine::Ui::Rectangle* scene = scaledScene.Get()) _scaledSceneGroup = scene->GetNode().Find<Engine::Ui::Group>();
    if (Engine::Ui::Button* button = continueButton.Get()) _continueGroup = button->GetNode().Find<Engine::Ui::Group>();
}

// Decides between waiting for the statement and loading at once. A missing template, canvas or
// popup component also leads to Load, so the title can't get stuck behind a statement that never
// appeared.
void HomeScene::Start() {
    // The builder may set the references after adding the component.
    if (!_startBtnGroup || !_startButtonText || !_scaledSceneGroup) OnCreate();
    // Nothing starts until the statement has been accepted once.
    if (Engine::Prefs::ReadInt(SceneManager::StatementShowedKey, 0) != 0) {
        Load();
        return;
    }
    // The settings are closed off both by key and by button while the statement waits; Load opens
    // both again.
    if (UI::Components::EscapeKey* esc = escapeKey.Get()) esc->opensSettings = false;
    if (UI::Buttons::MenuItemButton* item = settingButton.Get()) item->GetNode().Activate(false);
    // The title waits hidden behind the statement.
    Extensions::SetCanvasActive(_startBtnGroup.Get(), false);
    Extensions::SetCanvasActive(_continueGroup.Get(), false);
    Engine::Node* tmpl = Engine::Templates::Get(StatementTemplatePath);
    Engine::Ui::Canvas* canvas = mainCanvas.Get();
    if (!tmpl || !canvas) {
        Core::ToolKits::Log::Error("HomeScene: 找不到声明弹窗模板 {}，直接进入标题画面", StatementTemplatePath);
        Load();
        return;
    }
    Engine::Node* node = Engine::Clone(*tmpl, &canvas->GetNode(), "GameStatementPopup").Get();
    _statement = node ? node->Find<UI::Popups::GameStatementPopup>() : nullptr;
    if (UI::Popups::GameStatementPopup* statement = _statement.Get()) {
        // From here on the title waits: Load runs when the confirm event fires.
        statement->OnConfirmButtonClick.Add(this, &HomeScene::Load);
        Core::ToolKits::Log::Info("HomeScene: 首次运行，显示游戏声明");
    } else {
        Load();
    }
}

// Undoes what could still reach this object: the popup's listener, present only if a statement was
// shown, and the blink, which loops without end and would not finish by itself.
void HomeScene::OnDestroying() {
    if (UI::Popups::GameStatementPopup* statement = _statement.Get())
        statement->OnConfirmButtonClick.Remove(this, &HomeScene::Load);
    _blink.Kill();
}

void HomeScene::Load() {
    // The statement ignores a second confirm; this guards any other double call.
    if (_loaded) return;
    // Set before the listeners are added. A second pass would add both click listeners again and
    // restart the music.
    _loaded = true;
    _isStart = false;
    if (UI::Components::EscapeKey* esc = escapeKey.Get()) esc->opensSettings = true;
    if (UI::Buttons::MenuItemButton* item = settingButton.Get()) item->GetNode().Activate(true);
    AddStartButtonEvent();
    StartButtonAnimation();
    // An unfinished battle is offered only when its record can be used; a broken one was refused
    // (with a warning) and the title looks as if there had been none.
    Manager::BattleRecorder* recorder = Manager::BattleRecorder::Instance();
    // False without a recorder. The value holds for the whole visit: both entrances, the continue
    // click and the fade-out go by it, so it has to be settled before any of them.
    _offersContinue = recorder && recorder->Offer();
    Extensions::SetCanvasActive(_continueGroup.Get(), false);
    if (_offersContinue) Core::ToolKits::Log::Info("HomeScene: 可以继续上次的战斗");
    if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadHomeSceneInitialPrefs();
    SoundManager* sound = SoundManager::Instance();
    if (sound) sound->PlaySound(SoundName::Music_lounge_room, MixerType::Music, true);

    // Scripts that drive the window wait for this line before they press start.
    Core::ToolKits::Log::Info("HomeScene: 标题画面就绪");
    Engine::Ui::Rectangle* scene = scaledScene.Get();
    Engine::Node* sceneNode = scene ? &scene->GetNode() : nullptr;
    // The flag is static and outlives this component, so a title screen built after a battle skips
    // this branch and zooms out instead. It is cleared here and not in Start, so waiting on the
    // statement doesn't use up the first showing.
    if (_isFirstLoad) {
        _isFirstLoad = false;
        Engine::Handle<HomeScene> self(this);
        Engine::Tweens::After(DialogueDelay, [self] {
            if (HomeScene* home = self.Get()) home->PlayDialogue();
        }, true).Owner(this);
        if (scene) {
            scene->SetAnchoredPosition({0, 0});
            sceneNode->SetLocalRotation(0);
            sceneNode->SetLocalScale({MinScale.x, MinScale.y, 1});
        }
        FadeGroupIn(_startBtnGroup.Get(), EntranceFade);
        if (_offersContinue) FadeGroupIn(_continueGroup.Get(), EntranceFade);
        FadeGroupIn(_scaledSceneGroup.Get(), EntranceFade);
        // The characters come out of the dark.
        for (const auto& ref : characters)
            if (Engine::Ui::SkeletonImage* c = ref.Get()) {
                // Opaque black turns the figure into a silhouette; blending to white brings back
                // its own colours over the same 0.75 s in which the artwork fades in.
                c->SetColor({0, 0, 0, 1});
                Engine::Ui::Tween::Colour(c, {1, 1, 1, 1}, EntranceFade).Unscaled();
            }
        return;
    }
    // Back from a battle: out of the door the way the player went in.
    FadeGroupIn(_scaledSceneGroup.Get(), EntranceFade);
    Extensions::SetCanvasActive(_startBtnGroup.Get(), false);
    // With no artwork there is no zoom whose end could bring the buttons back, so they fade in at
    // once.
    if (!scene) {
        FadeGroupIn(_startBtnGroup.Get(), 0.3f * AnimDuration);
        if (_offersContinue) FadeGroupIn(_continueGroup.Get(), 0.3f * AnimDuration);
        return;
    }
    // The pose in which OnStartButtonClick leaves the artwork. It must be set before the tweens
    // below, which run from the current values back to rest.
    scene->SetAnchoredPosition(MaxPosition);
    sceneNode->SetLocalScale({MaxScale.x, MaxScale.y, 1});
    sceneNode->SetLocalRotation(MaxRotation);
    Engine::Tweens::Animate(Engine::Tweens::LocalScale(sceneNode), Engine::Vec3{MinScale.x, MinScale.y, 1}, AnimDuration)
        .Ease(Engine::Ease::OutCirc)
        .Unscaled();
    Engine::Tweens::Animate(Engine::Tweens::LocalRotation(sceneNode), 0.0f, AnimDuration).Ease(Engine::Ease::OutCirc).Unscaled();
    Engine::Handle<HomeScene> self(this);
    // Scale, rotation and position all take 1.5 s, so one callback on the move marks the end of
    // all three. The buttons then fade over 0.3 * 1.5 = 0.45 s and stand fully visible about 1.95
    // s after the zoom began.
    Engine::Ui::Tween::AnchoredPosition(scene, {0, 0}, AnimDuration)
        .Ease(Engine::Ease::OutCirc)
        .Unscaled()
        .OnDone([self] {
            HomeScene* home = self.Get();
            if (!home) return;
            if (Engine::Ui::Image* wall = home->screenWallpaper.Get())
                Engine::Ui::Tween::Alpha(wall, 1.0f, 0.3f * AnimDuration).Unscaled();
            FadeGroupIn(home->_startBtnGroup.Get(), 0.3f * AnimDuration);
            if (home->_offersContinue) FadeGroupIn(home->_continueGroup.Get(), 0.3f * AnimDuration);
        });
}

// Checks _isStart when the delay ends, so a player who presses start within the first second
// doesn't get the dialogue over the dive.
void HomeScene::PlayDialogue() {
    if (_isStart) return;
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySound(SoundName::Voice_RoomHostGuestDialogue_0, MixerType::Voice, true);
}

void HomeScene::AddStartButtonEvent() {
    if (Engine::Ui::Button* button = startButton.Get()) button->OnClick.Add(this, &HomeScene::OnStartButtonClick);
    if (Engine::Ui::Button* button = continueButton.Get())
        button->OnClick.Add(this, &HomeScene::OnContinueButtonClick);
}

// Repeats the checks of OnStartButtonClick before calling Resume, because a press that the dive
// would ignore must not resume the record. If Resume returns false, the title stays up and the
// start button still works.
void HomeScene::OnContinueButtonClick() {
    if (_isStart || !_loaded || !_offersContinue) return;
    Manager::BattleRecorder* recorder = Manager::BattleRecorder::Instance();
    if (!recorder || !recorder->Resume()) return;
    OnStartButtonClick();
}

void HomeScene::Update() {
    // The button takes the pointer itself; its hover state stands in for enter and exit events.
    const Engine::Ui::Button* button = startButton.Get();
    if (!_loaded || !button) return;
    const bool hovered = button->IsHovered();
    // Only a change since the last frame counts: hover states of false, true, true, false give one
    // enter and one exit.
    if (hovered != _wasHovered) hovered ? OnStartButtonEnter() : OnStartButtonExit();
    _wasHovered = hovered;
}

// Paused and not killed, so that leaving the button can restart the same tween. The alpha is set
// after the pause; otherwise the text would freeze at whatever faded value it had reached.
void HomeScene::OnStartButtonEnter() {
    _blink.Pause();
    if (Engine::Ui::Text* text = _startButtonText.Get()) text->SetAlpha(1);
}

// After a press the button is on its way out, so moving the pointer off it must not wake the blink
// again.
void HomeScene::OnStartButtonExit() {
    if (_isStart) return;
    _blink.Restart();
}

void HomeScene::StartButtonAnimation() {
    Engine::Ui::Text* text = _startButtonText.Get();
    if (!text) return;
    // Ends an earlier blink first, so that two endless tweens can't pull at the same alpha. One
    // full cycle takes 0.8 s out and 0.8 s back, 1.6 s in all.
    _blink.Kill();
    // Out and back in, for ever: one fade that alternates direction is the same blink.
    _blink = Engine::Ui::Tween::Alpha(text, 0.0f, FadeDuration)
                 .Ease(Engine::Ease::InOutSine)
                 .Unscaled()
                 .Loops(-1, Engine::LoopMode::Alternate)
                 .Keep();
}

void HomeScene::OnStartButtonClick() {
    // The zoom and the fade take seconds before the load starts; presses in that time are the
    // same request.
    if (_isStart || !_loaded) return;
    _isStart = true;
    if (Engine::Ui::Button* button = startButton.Get()) button->SetInteractive(false);
    if (Engine::Ui::Button* button = continueButton.Get()) button->SetInteractive(false);
    // Without an offer Load left this group hidden, so there is nothing to fade.
    if (Engine::Ui::Group* group = _continueGroup.Get(); group && _offersContinue) {
        Engine::Handle<Engine::Ui::Group> g(group);
        Engine::Ui::Tween::Alpha(group, 0.0f, 0.3f * AnimDuration).Unscaled().OnDone([g] {
            Extensions::SetCanvasActive(g.Get(), false);
        });
    }
    if (UI::Components::EscapeKey* esc = escapeKey.Get()) esc->opensSettings = false;
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopSound(MixerType::Music, 2.0f);
        sound->StopSound(MixerType::Voice, 1.5f);
        sound->PlaySound(SoundName::SFX_ui_click_2, MixerType::SFX, true);
        sound->PlaySound(SoundName::SFX_ui_enter_portal, MixerType::SFX, true);
    }
    // Holds the label's own alpha still, so that the group's fade is the only one seen.
    _blink.Pause();
    if (Engine::Ui::Group* group = _startBtnGroup.Get()) {
        Engine::Handle<Engine::Ui::Group> g(group);
        Engine::Ui::Tween::Alpha(group, 0.0f, 0.3f * AnimDuration).Unscaled().OnDone([g] {
            Extensions::SetCanvasActive(g.Get(), false);
        });
    }
    if (Engine::Ui::Image* wall = screenWallpaper.Get()) Engine::Ui::Tween::Alpha(wall, 0.0f, 0.3f * AnimDuration).Unscaled();

    Engine::Handle<HomeScene> self(this);
    // Runs at the end of the zoom, or at once when there is no artwork. It captures a handle and
    // does nothing if the title screen was destroyed in the meantime.
    auto change = [self] {
        if (!self.Get()) return;
        if (SceneManager* scenes = SceneManager::Instance()) {
            scenes->FadeAndLoadScene(SceneManager::GameSceneName);
            return;
        }
        // Without the scene service there is no fade, but the button still leads into the battle.
        Core::ToolKits::Log::Warning("HomeScene: 没有场景服务，直接进入 {}", SceneManager::GameSceneName);
        Engine::Scenes::BeginLoad(SceneManager::GameSceneName).Commit();
    };
    Engine::Ui::Rectangle* scene = scaledScene.Get();
    if (!scene) {
        change();
        return;
    }
    Engine::Node* sceneNode = &scene->GetNode();
    // At 14.5 times its size the 1920 unit wide artwork spans 27840 units, so a small part of it
    // fills the screen.
    Engine::Tweens::Animate(Engine::Tweens::LocalScale(sceneNode), Engine::Vec3{MaxScale.x, MaxScale.y, 1}, AnimDuration)
        .Unscaled();
    Engine::Tweens::Animate(Engine::Tweens::LocalRotation(sceneNode), MaxRotation, AnimDuration).Unscaled();
    // The scene change hangs on the move alone; a different duration for one of the three tweens
    // would cut it short or leave a wait.
    Engine::Ui::Tween::AnchoredPosition(scene, MaxPosition, AnimDuration).Unscaled().OnDone(change);
    Core::ToolKits::Log::Info("HomeScene: 开始放大进入战斗");
}

}  // namespace Manager::Scenes
