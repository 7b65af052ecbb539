/*
 * Moves cards between the deck, the hand's list and the top canvas, and keeps the hand in
 * `_cards`. A clicked deck card is copied from the pool and flown to the next place in the list. A
 * clicked hand card flies back to the deck before the battle starts; during it, selecting lifts
 * the card to the top canvas while a placeholder keeps its place, and deselecting puts it back.
 * Flights finish in callbacks that hold handles, since a card can be gone before it lands.
 */
#include "UI/Popups/CardHandPopup.h"

#include <algorithm>

#include "Commons/Tools/Const.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/Log.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Items/Cards/Card.h"
#include "Items/Cards/CardData.h"
#include "Manager/GameManager.h"
#include "UI/Popups/CardDeckPopup.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/LayoutGroup.h"
#include "ui/RectMath.h"
#include "ui/Rectangle.h"
#include "ui/UiTweens.h"

namespace UI::Popups {

using Commons::Tools::Const;
using Commons::Tools::GlobalEvents;
using Commons::Tools::PoolManager;
using Commons::Tools::PoolType;
using Items::Cards::CardOwner;

namespace {

// Null without a game manager or top canvas; Placeholder then leaves the card under its present
// parent.
Engine::Node* TopCanvasNode() {
    Manager::GameManager* game = Manager::GameManager::Instance();
    return game && game->topUICanvas ? &game->topUICanvas->GetNode() : nullptr;
}

// A rectangle is placed against its parent by its anchors, whatever its world position: moved to
// the top canvas, a card is anchored again where it stands, or the next layout would put it at its
// list offset from the canvas's anchor (the top of the screen) instead of in its place in the hand.
void AnchorWhereItStands(Engine::Node& node) {
    auto* rect = node.Find<Engine::Ui::Rectangle>();
    if (!rect) return;
    Engine::Ui::RectMath::Placement p = rect->GetPlacement();
    const Engine::Ui::Rectangle* parent = rect->ParentRect();
    const Engine::Rect parentRect = parent ? parent->LocalRect() : Engine::Rect{};
    // With both anchors on one point the size no longer depends on the parent, so the current size
    // is stored as it is.
    p.anchorMin = p.anchorMax = {0.5f, 0.5f};
    p.size = rect->Size();
    p.anchoredPosition = {};
    // Placing with a zero offset gives the local position that the anchors and pivot alone lead
    // to; what is left to the real position is the offset. With an origin of (0, 20) and the node
    // at (100, -280) it is (100, -300).
    const Engine::Vec2 origin = Engine::Ui::RectMath::Place(parentRect, p).localPosition;
    const Engine::Vec3 at = node.LocalPosition();
    p.anchoredPosition = Engine::Vec2{at.x, at.y} - origin;
    rect->SetPlacement(p);
}

float HeightOf(const Engine::Node& node) {
    const auto* rect = node.Find<Engine::Ui::Rectangle>();
    return rect ? rect->Height() : 0.0f;
}

}  // namespace

Items::Cards::Card* CardHandPopup::AddCard(Card* card) {
    PoolManager* pools = PoolManager::Instance();
    Engine::Node* list = content.Get();
    if (!card || !pools || !list || !card->data()) return nullptr;
    const Items::Cards::CardData& data = *card->data();
    const Engine::Vec3 from = card->GetNode().Position();
    Card* copy = pools->Spawn(card, PoolType::TopUICanvas, "Card_" + data.charName, HandCardKeyPrefix + data.charId);
    if (!copy) return nullptr;
    copy->GetNode().SetPosition(from);
    // A copy of the deck card starts as a fresh card, whatever the deck card looked like.
    copy->ResetLook();
    copy->Initialize(data);
    copy->cardOwner = CardOwner::CardHandPopup;
    // A card joining the hand is judged against the bread at once, not at the next bread change:
    // otherwise an unaffordable card could be played at the start of the battle.
    copy->TransitionToStateByBreadCount();

    // The deck card keeps this look until RemoveCard brings the copy back and `arrive` undoes it.
    card->SetGray(true);
    card->SetDark(true);

    // The centre of the next place in the list.
    float h = HeightOf(card->GetNode());
    float top = 0, spacing = 0;
    if (const auto* layout = list->Find<Engine::Ui::ListLayout>()) {
        top = layout->GetPadding().top;
        spacing = layout->Spacing();
    }
    const int n = HandCount();
    // Down is negative. With top padding 10, card height 100, spacing 5 and 2 cards in the hand,
    // the centre lies at -10 - 50 - 2 * 105 = -270.
    const Engine::Vec2 offset{0, -top - 0.5f * h - static_cast<float>(n) * (h + spacing)};
    // The offset is in interface units, while the flight moves the world position, so it is
    // converted first.
    const Engine::Vec3 target = list->Position() + Core::ToolKits::PositionConvert2D::ScreenUnitToUIScaledWorldUnit(offset);

    Engine::Handle<Card> handle(copy);
    Engine::Handle<Engine::Node> listHandle(list);
    Engine::Tweens::Animate(Engine::Tweens::Position(&copy->GetNode(), Engine::Tweens::XY), Engine::Vec2{target.x, target.y},
                            MoveDuration)
        .OnDone([handle, listHandle] {
            Card* c = handle.Get();
            Engine::Node* l = listHandle.Get();
            // The copy joins the list only on landing; before that, the list's layout would take
            // over its position during the flight. The local transform is kept, and the layout
            // then sets the final place.
            if (c && l) c->GetNode().SetParent(l, false);
        });
    // Entered at once and not on landing, so that a card added during this flight aims at the
    // place after it.
    _cards.emplace_back(copy);
    return copy;
}

void CardHandPopup::RemoveCard(Card* card) {
    if (!card) return;
    auto it = std::find_if(_cards.begin(), _cards.end(), [card](const Engine::Handle<Card>& h) { return h.Get() == card; });
    // Leaves the hand at once, so its place can be filled while the card is still flying back.
    if (it != _cards.end()) _cards.erase(it);

    // The placeholder shrinks to nothing, so the cards below slide up instead of jumping.
    // Placeholder also kills the card's tweens and moves it to the top canvas, so it has to run
    // before the flight back is started.
    Engine::Handle<Engine::Ui::Rectangle> placeholder(Placeholder(card, 1));
    if (Engine::Ui::Rectangle* p = placeholder.Get())
        Engine::Ui::Tween::Height(p, 0, MoveDuration).OnDone([placeholder]() mutable { RemovePlaceholder(placeholder); });

    CardDeckPopup* deck = CardDeckPopup::Instance();
    Card* deckCard = deck ? deck->GetCard(card->cardId()) : nullptr;
    Engine::Handle<Card> handle(card);
    Engine::Handle<Card> deckHandle(deckCard);
    // The shared end of both ways out: it recycles the copy and makes the deck card look available
    // again. Either card may be gone by then.
    auto arrive = [handle, deckHandle] {
        if (Card* c = handle.Get())
            if (auto* pools = PoolManager::Instance()) pools->Recycle(c);
        if (Card* d = deckHandle.Get()) {
            d->SetGray(false);
            d->SetDark(false);
            d->cardOwner = CardOwner::CardDeckPopup;
        }
    };
    // With no deck card there is nowhere to fly to, so the copy is recycled straight away.
    if (!deckCard) {
        arrive();
        return;
    }
    const Engine::Vec3 to = deckCard->GetNode().Position();
    Engine::Tweens::Animate(Engine::Tweens::Position(&card->GetNode(), Engine::Tweens::XY), Engine::Vec2{to.x, to.y},
                            MoveDuration)
        .OnDone(arrive);
}

// Puts a pooled blank of the card's size into the list at the card's index and lifts the card to
// the top canvas. Used at scale 1 for a removal and at the glow scale for a selection. Null when
// the pool, the list or the card is missing, and the card is then not moved.
Engine::Ui::Rectangle* CardHandPopup::Placeholder(Card* card, float scale) {
    PoolManager* pools = PoolManager::Instance();
    Engine::Node* list = content.Get();
    if (!pools || !list || !card) return nullptr;
    Engine::Ui::Rectangle* p = pools->Spawn(cardPlaceholder.Get(), PoolType::TopUICanvas, PlaceholderKey, PlaceholderKey);
    if (!p) return nullptr;
    // A card still flying in from the deck stops here: its landing would put it into the list
    // next to the placeholder that now holds its place.
    Engine::Tweens::KillTarget(&card->GetNode());
    Engine::Node& node = p->GetNode();
    const Engine::Vec3 at = card->GetNode().Position();
    node.SetPosition(at);
    node.SetLocalScale({scale, scale, 1});
    const bool inList = card->GetNode().Parent() == list;
    // Read before the placeholder enters the list. A card at index 1 gives its index to the
    // placeholder, shifts to 2 and then leaves, so the cards after it keep their places. A card
    // not yet landed gets a place at the end.
    const int index = inList ? card->GetNode().Index() : static_cast<int>(list->ChildCount());
    node.SetParent(list, false);
    if (const auto* cardRect = card->GetNode().Find<Engine::Ui::Rectangle>()) p->SetSize(cardRect->Size());
    node.SetIndex(index);
    // The card leaves the list where it is; the placeholder holds its place.
    if (Engine::Node* top = TopCanvasNode()) {
        // The world position is kept here, so the card does not jump when it changes parents.
        card->GetNode().SetParent(top, true);
        AnchorWhereItStands(card->GetNode());
    }
    return p;
}

// Takes the handle by reference and empties it, so a second call with the same handle does
// nothing.
void CardHandPopup::RemovePlaceholder(Engine::Handle<Engine::Ui::Rectangle>& placeholder) {
    if (Engine::Ui::Rectangle* p = placeholder.Get())
        if (auto* pools = PoolManager::Instance()) pools->Recycle(p);
    placeholder.Reset();
}

// A null `exceptCard` applies the change to the whole hand.
void CardHandPopup::SetAllDark(bool isDark, Card* exceptCard) {
    for (const auto& h : _cards)
        if (Card* c = h.Get(); c && c != exceptCard) c->SetDark(isDark);
}

// Does nothing with a full hand. A filling still under way is stopped first, so two routines never
// add cards side by side.
void CardHandPopup::FillEmptySlot() {
    if (HandCount() <= Const::MaxHandCard - 1) {
        StopRoutine(_filling);
        _filling = StartRoutine(FillEmptyRoutine());
    }
}

Engine::Routine CardHandPopup::FillEmptyRoutine() {
    CardDeckPopup* deck = CardDeckPopup::Instance();
    if (!deck) co_return;
    const std::vector<Card*> all = deck->GetAllCard();
    // Handles instead of pointers, because deck cards may be destroyed during the waits between
    // additions.
    std::vector<Engine::Handle<Card>> deckCards(all.begin(), all.end());
    for (const auto& h : deckCards) {
        // Checked again before each card, since clicks during the waits can change the hand. A
        // deck card that is not enabled is passed over, but its wait still takes place.
        if (HandCount() >= Const::MaxHandCard) co_return;
        if (Card* c = h.Get(); c && c->IsEnable()) AddCard(c);
        co_await Const::Wait01Sec();
    }
}

void CardHandPopup::OnClickHandCard(Card* card, bool isSelect) {
    if (!card) return;
    // Before the battle starts any click sends the card back to the deck, whatever `isSelect`
    // says.
    if (!Manager::GameManager::IsStartGame) {
        RemoveCard(card);
        return;
    }
    if (isSelect) {
        card->SetGlowHighlight(true);
        SetAllDark(true, card);
        // One handle serves the whole hand, so an earlier placeholder goes back to the pool before
        // a new one is stored.
        RemovePlaceholder(_previousPlaceholder);
        _previousPlaceholder = Placeholder(card, Card::GlowScale);
        return;
    }
    card->SetGlowHighlight(false);
    SetAllDark(false, card);
    if (Engine::Ui::Rectangle* p = _previousPlaceholder.Get()) {
        if (Engine::Node* list = content.Get()) {
            // The index is read while the placeholder is still in the list. With the placeholder
            // at 2, the card is inserted at 2 and pushes it to 3; recycling it below then closes
            // the gap.
            const int index = p->GetNode().Index();
            card->GetNode().SetParent(list, false);
            card->GetNode().SetIndex(index);
        }
    }
    RemovePlaceholder(_previousPlaceholder);
}

void CardHandPopup::OnClickDeckCard(Card* card) { AddCard(card); }

// The mode is set on the Card class and not on single cards; the hand is darkened while it is on
// and lightened when it ends.
void CardHandPopup::OnRemoveCharButtonChanged(bool isActive) {
    Card::SetRemovalMode(isActive);
    SetAllDark(isActive, nullptr);
}

void CardHandPopup::OnCreate() {
    DynamicUI::OnCreate();
    Engine::Instance<CardHandPopup>::Set(this);
}

void CardHandPopup::Start() {
    HideAtOnce();
    GlobalEvents::OnClickHandCard.Add(this, &CardHandPopup::OnClickHandCard);
    GlobalEvents::OnClickDeckCard.Add(this, &CardHandPopup::OnClickDeckCard);
    GlobalEvents::OnRemoveCharButtonChanged.Add(this, &CardHandPopup::OnRemoveCharButtonChanged);
    _listening = true;
}

void CardHandPopup::OnDestroying() {
    // Handlers are removed only if Start registered them. The events are global, so one left
    // behind would be called on a destroyed popup.
    if (_listening) {
        GlobalEvents::OnClickHandCard.Remove(this, &CardHandPopup::OnClickHandCard);
        GlobalEvents::OnClickDeckCard.Remove(this, &CardHandPopup::OnClickDeckCard);
        GlobalEvents::OnRemoveCharButtonChanged.Remove(this, &CardHandPopup::OnRemoveCharButtonChanged);
        _listening = false;
    }
    // A new battle starts without the removal mode.
    Card::SetRemovalMode(false);
    Engine::Instance<CardHandPopup>::ClearIf(this);
}

}  // namespace UI::Popups
