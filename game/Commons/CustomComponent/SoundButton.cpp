/*
 * Hooks a click sound to the button on the same node. OnCreate looks the button up, Start
 * subscribes to its clicks, and each click passes the stored group to the sound manager.
 * OnDestroying unsubscribes, with _listening keeping the two paired.
 */
#include "Commons/CustomComponent/SoundButton.h"

#include "Commons/Sounds/SoundGroupLibrary.h"
#include "Commons/Sounds/SoundManager.h"

namespace Commons::CustomComponent {

SoundButton* SoundButton::AddTo(Engine::Node& node, std::string_view groupId) {
    SoundButton* s = node.Add<SoundButton>();
    // Set after Add returns, which is early enough because only OnClick reads it.
    s->clickSound = Sounds::SoundGroupLibrary::Shipped(groupId);
    return s;
}

void SoundButton::OnCreate() { _button = GetNode().Find<Engine::Ui::Button>(); }

void SoundButton::Start() {
    if (Engine::Ui::Button* b = _button.Get(); b && !_listening) {
        b->OnClick.Add(this, &SoundButton::OnClick);
        _listening = true;
    }
}

void SoundButton::OnDestroying() {
    if (Engine::Ui::Button* b = _button.Get(); b && _listening) b->OnClick.Remove(this, &SoundButton::OnClick);
    _listening = false;
}

void SoundButton::OnClick() {
    if (Sounds::SoundManager* m = Sounds::SoundManager::Instance()) m->PlaySound(clickSound, true);
}

}  // namespace Commons::CustomComponent
