#pragma once
// The bread counter: the battle currency that pays for placing cards. The total is static so any
// part of the game reads it without a reference to the popup; it changes only through AddBread,
// which updates the text and then announces the change on the event bus. While the battle runs,
// 25 bread arrive every `periodicityBreadTime` seconds of game time; producers and refunds send
// their bread through SpawnBreadAndMove, which credits it when its picture reaches the counter.
#include <functional>
#include <string>

#include "Core/ToolKits/PositionType.h"
#include "Core/UI/DynamicUI.h"
#include "routines/Routine.h"
#include "tween/Tween.h"

namespace Engine::Ui {
class Text;
}
namespace Items::Cards {
class Card;
}

namespace UI::Counter {

class BreadCounterPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(BreadCounterPopup)
public:
    static BreadCounterPopup* Instance() { return Engine::Instance<BreadCounterPopup>::Get(); }

    static constexpr int AutoBreadAmount = 25;
    static constexpr int InitialCount = 10000;

    Engine::Ref<Engine::Node> floatTextSpawnPoint;  // where the gain's floating text starts
    std::string breadIcon = "icon_bread";           // the picture that flies to the counter
    Engine::Ref<Engine::Ui::Text> value;
    int defaultBreadCount = 150;                    // the total at the start of a battle scene
    int periodicityBreadTime = 20;                  // seconds between automatic deliveries

    static int Count() { return _count; }

    // The only way the total changes. 0 does nothing; a gain bumps the counter.
    void AddBread(int breadChange);
    // Credits `breadCount` once a bread picture has flown from `position` to the counter.
    void SpawnBreadAndMove(Engine::Vec2 position, int breadCount, Core::ToolKits::PositionType positionType);
    void ClearBeadCount();
    // Shows the bread total.
    void UpdateCoinText();
    Engine::Routine BreadAutoIncrement(float duration);
    bool IsAutoIncrementRunning() const { return _breadAutoIncrement.IsRunning(); }

    void OnGameStateChanged(bool isStartGame);
    void OnCardDropped(Items::Cards::Card* card);

    // The flight of a bread picture to the counter, provided by the battle's item animator:
    // fly `sprite` from `startUIPosition` (a point of the interface canvas) and call `onArrive`
    // when it lands. Without one the bread is credited at once.
    using ItemFlight = std::function<void(const std::string& sprite, Engine::Vec2 startUIPosition,
                                          std::function<void()> onArrive)>;
    static void SetItemFlight(ItemFlight flight) { Flight() = std::move(flight); }

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    static ItemFlight& Flight();
    static inline int _count = InitialCount;
    Engine::RoutineHandle _breadAutoIncrement;
    Engine::TweenHandle _punchTween;
    bool _listening = false;
    std::string _textBuffer;
};

}  // namespace UI::Counter
