#pragma once
// The battle's fast-forward: a round button (and the F key on desktop) switches between 1x and 2x.
// At 2x game time runs twice as fast, so everything the battle counts in game time — waves,
// cooldowns, bread, fights — keeps its rules; popups and fades stay on real time. A pause still
// stops everything; the defeat sequence plays at its own pace (it puts the speed back to 1x), and
// every battle begins at 1x. Nothing happens while the scene changes or the defeat plays.
#include <string_view>

#include "core/Core.h"

namespace Engine::Ui {
class Image;
class Text;
}  // namespace Engine::Ui

namespace UI::Components {

class SpeedToggle : public Engine::Component {
    BF_COMPONENT(SpeedToggle)
public:
    static constexpr float FastSpeed = 2;
    static constexpr const char* NormalIcon = "icon_speed_1x";
    static constexpr const char* FastIcon = "icon_speed_2x";
    static constexpr std::string_view NormalText = "1×";
    static constexpr std::string_view FastText = "2×";

    static SpeedToggle* Instance() { return Engine::Instance<SpeedToggle>::Get(); }

    Engine::Ref<Engine::Ui::Image> icon;
    Engine::Ref<Engine::Ui::Text> label;

    // One press of the button or the key.
    void Toggle();
    bool IsFast() const;
    // Shows the speed the next frame runs at.
    void Refresh();

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroying() override;

private:
    bool _shownFast = false;
};

}  // namespace UI::Components
