/*
 * Keeps the battle's bread total, shows it and tells listeners about changes. Income goes through
 * SpawnBreadAndMove, which turns the start point into canvas coordinates and hands AddBread to the
 * flight as its arrival callback; a dropped card's price goes to AddBread directly. The game-state
 * event starts and stops the periodic income, so nothing arrives by itself before Start has
 * subscribed.
 */
#include "UI/Counter/BreadCounterPopup.h"

#include "Commons/CustomComponent/AssetChangeText.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/NumberFormat.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Items/Cards/Card.h"
#include "UI/Counter/CounterBump.h"
#include "ui/Text.h"

#include <stdexcept>

namespace UI::Counter {

using Commons::Tools::GlobalEvents;
using Core::ToolKits::PositionType;

BreadCounterPopup::ItemFlight& BreadCounterPopup::Flight() {
    // Built on first use and shared by all counters, so a flight can be set before a counter
    // exists.
    static ItemFlight flight;
    return flight;
}

void BreadCounterPopup::AddBread(int breadChange) {
    if (breadChange == 0) return;
    if (breadChange > 0) {
        CounterBump::Punch(GetNode(), _punchTween);
        if (Engine::Node* at = floatTextSpawnPoint.Get()) Commons::CustomComponent::AssetChangeText::Spawn(breadChange, at->Position().xy());
    }
    // Total, text, then event: a listener that reads Count() gets the new value. A card costing 50
    // takes 150 to 100 and announces -50, without the bump or the floating text.
    _count += breadChange;
    UpdateCoinText();
    GlobalEvents::NotifyOnBreadCountChanged(breadChange);
}

void BreadCounterPopup::SpawnBreadAndMove(Engine::Vec2 position, int breadCount, PositionType positionType) {
    using Core::ToolKits::PositionConvert2D;
    Engine::Vec2 start = position;
    switch (positionType) {
        case PositionType::UIPosition: break;
        case PositionType::WordPosition:
            start = PositionConvert2D::WorldPointToUIPoint(position, Core::ToolKits::CanvasType::UICanvas);
            break;
        case PositionType::ScreenPosition: start = PositionConvert2D::ScreenPointToUIPoint(position).xy(); break;
        default: throw std::out_of_range("positionType");
    }
    // The picture may land after the counter is gone; the handle then yields null and the bread is
    // dropped.
    Engine::Handle<BreadCounterPopup> self(this);
    auto credit = [self, breadCount] {
        if (BreadCounterPopup* counter = self.Get()) counter->AddBread(breadCount);
    };
    if (const ItemFlight& flight = Flight()) flight(breadIcon, start, credit);
    else credit();
}

// Resets the number alone: no event goes out, and the text stays as it was until UpdateCoinText
// runs.
void BreadCounterPopup::ClearBeadCount() { _count = defaultBreadCount; }

void BreadCounterPopup::UpdateCoinText() {
    Engine::Ui::Text* text = value.Get();
    if (!text) return;
    Core::ToolKits::NumberFormat::N0(_count, _textBuffer);
    text->SetText(_textBuffer);
}


Engine::Routine BreadCounterPopup::BreadAutoIncrement(float duration) {
    while (true) {
        // The wait comes first, so with a period of 20 seconds the deliveries set out at 20, 40
        // and 60, none at the start.
        co_await Engine::Seconds(duration);
        SpawnBreadAndMove(GetNode().Position().xy(), AutoBreadAmount, PositionType::UIPosition);
    }
}

void BreadCounterPopup::OnGameStateChanged(bool isStartGame) {
    // Idempotent both ways: a second start does not double the income, a stop without a
    // running delivery does nothing.
    StopRoutine(_breadAutoIncrement);
    _breadAutoIncrement = {};
    // The period is copied here; changing periodicityBreadTime later counts from the next start.
    if (isStartGame) _breadAutoIncrement = StartRoutine(BreadAutoIncrement(static_cast<float>(periodicityBreadTime)));
}

void BreadCounterPopup::OnCardDropped(Items::Cards::Card* card) {
    if (card) AddBread(-card->cardPrice);
}

void BreadCounterPopup::OnCreate() {
    DynamicUI::OnCreate();
    Engine::Instance<BreadCounterPopup>::Set(this);
}

void BreadCounterPopup::Start() {
    HideAtOnce();
    // The static total outlives the scene, so the last battle's bread must be replaced before the
    // text is drawn.
    ClearBeadCount();
    UpdateCoinText();
    GlobalEvents::OnCardDropped.Add(this, &BreadCounterPopup::OnCardDropped);
    GlobalEvents::OnGameStateChanged.Add(this, &BreadCounterPopup::OnGameStateChanged);
    _listening = true;
}

void BreadCounterPopup::OnDestroying() {
    StopRoutine(_breadAutoIncrement);
    // False when the counter is destroyed before Start ran, as nothing was subscribed then.
    if (_listening) {
        GlobalEvents::OnCardDropped.Remove(this, &BreadCounterPopup::OnCardDropped);
        GlobalEvents::OnGameStateChanged.Remove(this, &BreadCounterPopup::OnGameStateChanged);
        _listening = false;
    }
    Engine::Instance<BreadCounterPopup>::ClearIf(this);
}

}  // namespace UI::Counter
