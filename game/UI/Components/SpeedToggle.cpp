/*
 * Switches the game clock between two speeds and keeps an icon and a label in step with it.
 * Engine::Time holds the speed; only the face last drawn is remembered here. OnCreate resets the
 * clock, Start hooks up the button, and Update polls the key and redraws when the clock was
 * changed elsewhere.
 */
#include "UI/Components/SpeedToggle.h"

#include "Commons/Wasted.h"
#include "Core/ToolKits/Log.h"
#include "Manager/SceneManager.h"
#include "input/Input.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace UI::Components {

void SpeedToggle::OnCreate() {
    Engine::Instance<SpeedToggle>::Set(this);
    // Every battle begins at the normal pace, whatever the last one ran at.
    Engine::Time::SetSpeed(1);
}

void SpeedToggle::Start() {
    if (Engine::Ui::Button* button = GetNode().Find<Engine::Ui::Button>())
        button->OnClick.Add(this, &SpeedToggle::Toggle);
    Refresh();
}

void SpeedToggle::OnDestroying() {
    if (Engine::Ui::Button* button = GetNode().Find<Engine::Ui::Button>())
        button->OnClick.Remove(this, &SpeedToggle::Toggle);
    // Checked before ClearIf below, which would empty the instance; a copy that is no longer the
    // instance leaves the speed alone.
    if (Instance() == this) Engine::Time::SetSpeed(1);
    Engine::Instance<SpeedToggle>::ClearIf(this);
}

// Any speed but exactly 2 counts as normal, so a press from it goes to 2.
bool SpeedToggle::IsFast() const { return Engine::Time::Speed() == FastSpeed; }

void SpeedToggle::Toggle() {
    if (const Manager::SceneManager* scenes = Manager::SceneManager::Instance(); scenes && scenes->IsChangingScene())
        return;
    if (Commons::Wasted::IsPlayingNow()) return;
    Engine::Time::SetSpeed(IsFast() ? 1 : FastSpeed);
    Core::ToolKits::Log::Info("SpeedToggle: 战斗速度 {}", IsFast() ? FastText : NormalText);
    Refresh();
}

void SpeedToggle::Refresh() {
    const bool fast = IsFast();
    _shownFast = fast;
    if (Engine::Ui::Image* i = icon.Get()) i->SetSprite(fast ? FastIcon : NormalIcon);
    if (Engine::Ui::Text* t = label.Get()) t->SetText(std::string(fast ? FastText : NormalText));
}

void SpeedToggle::Update() {
    if (Engine::Input::KeyPressed(Engine::Key::F)) Toggle();
    // The defeat puts the speed back behind the button's back.
    if (IsFast() != _shownFast) Refresh();
}

}  // namespace UI::Components
