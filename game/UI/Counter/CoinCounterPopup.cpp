/*
 * Hides the counter at start and writes the shared static coin total into its text, if one is
 * assigned.
 */
#include "UI/Counter/CoinCounterPopup.h"

#include "Core/ToolKits/NumberFormat.h"
#include "ui/Text.h"

namespace UI::Counter {

void CoinCounterPopup::UpdateCoinText() {
    if (Engine::Ui::Text* text = value.Get()) text->SetText(Core::ToolKits::NumberFormat::N0(_coinCount));
}

void CoinCounterPopup::Start() {
    HideAtOnce();
    UpdateCoinText();
}

}  // namespace UI::Counter
