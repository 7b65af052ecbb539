#pragma once
// The coin counter. No rule of the game changes the coin total; the counter shows it.
#include <string>

#include "Core/UI/DynamicUI.h"

namespace Engine::Ui {
class Text;
}

namespace UI::Counter {

class CoinCounterPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(CoinCounterPopup)
public:
    static constexpr int DefaultCoinCount = 10000;

    Engine::Ref<Engine::Node> icon;
    Engine::Ref<Engine::Ui::Text> value;

    static int CoinCount() { return _coinCount; }
    static void ClearCoinCount() { _coinCount = DefaultCoinCount; }
    void UpdateCoinText();

    void Start() override;

private:
    static inline int _coinCount = DefaultCoinCount;
};

}  // namespace UI::Counter
