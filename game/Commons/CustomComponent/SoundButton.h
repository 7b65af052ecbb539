#pragma once
// Plays a click sound when the button beside it is clicked (with the group's chance check).
#include "Commons/Sounds/SoundGroup.h"
#include "core/Core.h"
#include "ui/Button.h"

namespace Commons::CustomComponent {

class SoundButton : public Engine::Component {
    BF_COMPONENT(SoundButton)
public:
    Sounds::SoundGroup clickSound;

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    void OnClick();
    Engine::Ref<Engine::Ui::Button> _button;
    bool _listening = false;
};

}  // namespace Commons::CustomComponent
