#pragma once
// The experience counter: granted when an enemy is defeated, spent on level-ups, refunded by
// resets and removals. The total is static; it changes only through AddExp, which updates the
// text and then announces the change (a change of 0 is announced too).
#include <string>

#include "Core/UI/DynamicUI.h"
#include "tween/Tween.h"

namespace Engine::Ui {
class Text;
}

namespace UI::Counter {

class ExpCounterPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(ExpCounterPopup)
public:
    static ExpCounterPopup* Instance() { return Engine::Instance<ExpCounterPopup>::Get(); }
    static constexpr int InitialCount = 10000;

    Engine::Ref<Engine::Node> floatTextSpawnPoint;
    Engine::Ref<Engine::Ui::Text> value;
    int defaultExpCount = 0;  // the total at the start of a battle scene

    static int Count() { return _count; }

    void AddExp(int expChange);
    void ClearExpCount();
    void UpdateExpText();

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    static inline int _count = InitialCount;
    Engine::TweenHandle _punchTween;
    std::string _textBuffer;
};

}  // namespace UI::Counter
