/*
 * Hooks a pair of sounds to the toggle on the same node. OnCreate looks the toggle up, Start
 * subscribes to its changes, and OnDestroying unsubscribes. The _listening flag keeps a second
 * Start from subscribing twice.
 */
#include "Commons/CustomComponent/SoundToggle.h"

#include "Commons/Sounds/SoundGroupLibrary.h"
#include "Commons/Sounds/SoundManager.h"

namespace Commons::CustomComponent {

SoundToggle* SoundToggle::AddTo(Engine::Node& node, std::string_view onId, std::string_view offId) {
    SoundToggle* s = node.Add<SoundToggle>();
    s->onSound = Sounds::SoundGroupLibrary::Shipped(onId);
    s->offSound = Sounds::SoundGroupLibrary::Shipped(offId);
    return s;
}

void SoundToggle::OnCreate() { _toggle = GetNode().Find<Engine::Ui::Toggle>(); }

void SoundToggle::Start() {
    if (Engine::Ui::Toggle* t = _toggle.Get(); t && !_listening) {
        t->OnChanged.Add(this, &SoundToggle::OnValueChanged);
        _listening = true;
    }
}

void SoundToggle::OnDestroying() {
    if (Engine::Ui::Toggle* t = _toggle.Get(); t && _listening) t->OnChanged.Remove(this, &SoundToggle::OnValueChanged);
    _listening = false;
}

// True picks onSound and false picks offSound; with no sound manager instance the change passes
// silently.
void SoundToggle::OnValueChanged(bool isOn) {
    if (Sounds::SoundManager* m = Sounds::SoundManager::Instance()) m->PlaySound(isOn ? onSound : offSound, true);
}

}  // namespace Commons::CustomComponent
