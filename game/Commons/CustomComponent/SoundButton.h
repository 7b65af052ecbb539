#pragma once
// Plays a click sound when the button beside it is clicked (with the group's chance check).
#include <string_view>

#include "Commons/Sounds/SoundGroup.h"
#include "core/Core.h"
#include "ui/Button.h"

namespace Commons::CustomComponent {

class SoundButton : public Engine::Component {
    BF_COMPONENT(SoundButton)
public:
    static constexpr const char* DefaultClickSound = "UI_click";

    Sounds::SoundGroup clickSound;

    // Puts a click sound (a group of the shipped library) beside the button on this node.
    static SoundButton* AddTo(Engine::Node& node, std::string_view groupId = DefaultClickSound);

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    void OnClick();
    Engine::Ref<Engine::Ui::Button> _button;
    bool _listening = false;
};

}  // namespace Commons::CustomComponent
