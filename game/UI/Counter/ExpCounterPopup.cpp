/*
 * Holds the static experience total: Start sets it back to defaultExpCount, and AddExp then moves
 * it and plays the gain effects.
 */
#include "UI/Counter/ExpCounterPopup.h"

#include "Commons/CustomComponent/AssetChangeText.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/NumberFormat.h"
#include "UI/Counter/CounterBump.h"
#include "ui/Text.h"

namespace UI::Counter {

void ExpCounterPopup::AddExp(int expChange) {
    // A spend or a zero change skips the punch and the floating number.
    if (expChange > 0) {
        CounterBump::Punch(GetNode(), _punchTween);
        if (Engine::Node* at = floatTextSpawnPoint.Get()) Commons::CustomComponent::AssetChangeText::Spawn(expChange, at->Position().xy());
    }
    _count += expChange;
    UpdateExpText();
    // Sent last, so a listener reading Count() gets the new total.
    Commons::Tools::GlobalEvents::NotifyOnExpCountChanged(expChange);
}

// Leaves the text as it was; call UpdateExpText afterwards, as Start does.
void ExpCounterPopup::ClearExpCount() { _count = defaultExpCount; }

void ExpCounterPopup::UpdateExpText() {
    Engine::Ui::Text* text = value.Get();
    if (!text) return;
    Core::ToolKits::NumberFormat::N0(_count, _textBuffer);
    text->SetText(_textBuffer);
}

void ExpCounterPopup::OnCreate() {
    DynamicUI::OnCreate();
    Engine::Instance<ExpCounterPopup>::Set(this);
}

void ExpCounterPopup::Start() {
    HideAtOnce();
    ClearExpCount();
    UpdateExpText();
}

void ExpCounterPopup::OnDestroying() { Engine::Instance<ExpCounterPopup>::ClearIf(this); }

}  // namespace UI::Counter
