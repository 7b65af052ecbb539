/*
 * Fills a grid with one card per ally definition and keeps each card as an id and handle pair, in
 * the order made. Start hides the panel, records the grid's children as slots and launches a
 * routine that adds the missing slots and then clones the cards, a row at a time with a frame
 * between rows. Until that routine has finished, the lookups and the card list see just the cards
 * made so far.
 */
#include "UI/Popups/CardDeckPopup.h"

#include "Characters/Common/AllyDataList.h"
#include "Core/ToolKits/Log.h"
#include "Items/Cards/Card.h"
#include "Manager/GameManager.h"
#include "ui/Rectangle.h"

namespace UI::Popups {

using Items::Cards::Card;

// A linear search in which the first match wins. A card destroyed since it was added gives null
// without the log line.
Card* CardDeckPopup::GetCard(const std::string& id) const {
    for (const auto& [cardId, card] : _cardDictionary)
        if (cardId == id) return card.Get();
    Core::ToolKits::Log::Error("CardDeckPopup: 卡组中没有 {}", id);
    return nullptr;
}

std::vector<Card*> CardDeckPopup::GetAllCard() const {
    std::vector<Card*> cards;
    cards.reserve(_cardDictionary.size());
    for (const auto& entry : _cardDictionary)
        if (Card* card = entry.second.Get()) cards.push_back(card);
    return cards;
}

void CardDeckPopup::InitSlotList() {
    _slotList.clear();
    Engine::Node* grid = content.Get();
    if (!grid) return;
    for (size_t i = 0; i < grid->ChildCount(); ++i) _slotList.emplace_back(grid->ChildAt(i));
}

void CardDeckPopup::AddCard() { StartRoutine(AddCardRoutine()); }

Engine::Routine CardDeckPopup::AddCardRoutine() {
    const Manager::GameManager* game = Manager::GameManager::Instance();
    const Characters::Common::AllyDataList* allies = game ? game->allyDataSO.get() : nullptr;
    Engine::Node* grid = content.Get();
    if (!allies || !grid || !baseCardTemplate) {
        Core::ToolKits::Log::Error("CardDeckPopup: 缺少友方角色数据、卡槽容器或卡牌模板，卡组为空");
        co_return;
    }
    const int existing = static_cast<int>(_cardDictionary.size());
    const int needed = existing + allies->Count();
    const int slots = static_cast<int>(_slotList.size());
    if (slots < needed) {
        // The shortage is rounded up to whole rows: 12 cards and 5 slots lack 7, (7 + 4) / 5 = 2
        // rows, so 10 slots are added.
        const int rows = (needed - slots + SlotsPerRow - 1) / SlotsPerRow;
        for (int i = 0; i < rows * SlotsPerRow; ++i) {
            Engine::Node* slot = slotTemplate ? Engine::Clone(*slotTemplate.Get(), grid).Get() : nullptr;
            if (!slot) {
                slot = grid->CreateChild("Slot");
                slot->Add<Engine::Ui::Rectangle>();
            }
            _slotList.emplace_back(slot);
        }
    }
    co_await Engine::NextFrame();
    for (int i = 0; i < allies->Count(); ++i) {
        const Characters::Common::AllyData& definition = allies->Item(i);
        Engine::Node* slot = _slotList[static_cast<size_t>(existing + i)].Get();
        // Slots are held by handle because one may be destroyed during the waits; its definition
        // then gets no card.
        if (!slot) continue;
        Engine::Node* made = Engine::Clone(baseCardTemplate->GetNode(), slot, "Card_" + definition.charName).Get();
        Card* card = made ? made->Find<Card>() : nullptr;
        if (!card) continue;
        if (auto* rect = made->Find<Engine::Ui::Rectangle>()) rect->SetAnchoredPosition({0, 0});
        card->Initialize(definition);
        card->cardOwner = Items::Cards::CardOwner::CardDeckPopup;
        // Listed only once initialized, so a lookup during the filling cannot return a card
        // without its definition.
        _cardDictionary.emplace_back(definition.charId, card);
        if ((i + 1) % SlotsPerRow == 0) co_await Engine::NextFrame();
    }
}

void CardDeckPopup::OnCreate() {
    DynamicUI::OnCreate();
    Engine::Instance<CardDeckPopup>::Set(this);
}

void CardDeckPopup::Start() {
    HideAtOnce();
    // Must precede AddCard: the routine measures the shortage against `_slotList`, and uncounted
    // children would lead to needless extra rows.
    InitSlotList();
    AddCard();
}

void CardDeckPopup::OnDestroying() { Engine::Instance<CardDeckPopup>::ClearIf(this); }

}  // namespace UI::Popups
