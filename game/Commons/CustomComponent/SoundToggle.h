#pragma once
// Plays one sound when the toggle beside it turns on and another when it turns off (with the
// groups' chance checks).
#include <string_view>

#include "Commons/Sounds/SoundGroup.h"
#include "core/Core.h"
#include "ui/Toggle.h"

namespace Commons::CustomComponent {

class SoundToggle : public Engine::Component {
    BF_COMPONENT(SoundToggle)
public:
    Sounds::SoundGroup onSound;
    Sounds::SoundGroup offSound;

    // Puts the shipped library's switch sounds beside the toggle on this node.
    static SoundToggle* AddTo(Engine::Node& node, std::string_view onId = "UI_toggle_on",
                              std::string_view offId = "UI_toggle_off");

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    void OnValueChanged(bool isOn);
    Engine::Ref<Engine::Ui::Toggle> _toggle;
    bool _listening = false;
};

}  // namespace Commons::CustomComponent
