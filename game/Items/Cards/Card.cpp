/*
 * Drives a card's state, look, clicks and drags, whether it lies in the hand, the deck or the
 * guide. For hand cards, bread changes and the cooldown routine feed TransitionToState(), which
 * sets the grey, dark and mask flags; clicks and drags then consult these flags before acting.
 * During the battle, dragging a hand card to the right creates a preview marker that follows the
 * pointer or settles in a free cell. Releasing it there hands the marker to the cell if an ally
 * can be spawned, and otherwise recycles it. Initialize() supplies the record, price and cooldown
 * that the rest relies on.
 */
#include "Items/Cards/Card.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "Characters/Common/AllyData.h"
#include "Characters/Common/EnemyData.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/MyColor.h"
#include "Commons/Tools/NoMaskCardFactory.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/Log.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Items/Cards/CardData.h"
#include "Items/Cards/CardPlacement.h"
#include "Manager/GameManager.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Components/ShapeImage.h"
#include "UI/Components/SpriteNumberGUI.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "input/Platform.h"
#include "physics/Physics.h"
#include "render/Sprites.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/ScrollArea.h"
#include "ui/Text.h"

namespace Items::Cards {

using Commons::Tools::GlobalEvents;
using Commons::Tools::MyColor;
using UI::Counter::BreadCounterPopup;

// ---- shared materials ---------------------------------------------------------------------------

int Card::GrayBlend() {
    static const int id = Engine::PropId("_GrayBlend");
    return id;
}

// One material shared by all plain cards, made on first use. It differs from GrayMaterial() only
// in name and in a blend of 0 instead of 1, so a card turns grey by swapping materials; changing a
// property here would alter every card that uses it.
const Engine::MaterialPtr& Card::PlainMaterial() {
    static Engine::MaterialPtr m = [] {
        auto mat = Engine::Material::Create("gray", "CardPlain");
        mat->SetInt(GrayBlend(), 0);
        return mat;
    }();
    return m;
}

const Engine::MaterialPtr& Card::GrayMaterial() {
    static Engine::MaterialPtr m = [] {
        auto mat = Engine::Material::Create("gray", "CardGray");
        mat->SetInt(GrayBlend(), 1);
        return mat;
    }();
    return m;
}

Card::ShapeImage* Card::MarkerCard() { return _markerCard.Get(); }

// Two percent of the screen width times the canvas scale: at 1920 pixels and scale 1 a drag must
// pass 38.4 pixels. Without a game manager or canvas the scale counts as 1.
float Card::HorizontalMoveThreshold() {
    const Manager::GameManager* game = Manager::GameManager::Instance();
    const Engine::Ui::Canvas* canvas = game ? game->uiCanvas.Get() : nullptr;
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    return scale * Engine::Platform::ScreenSize().x * 0.02f;
}

bool Card::CanAfford() const { return BreadCounterPopup::Count() >= cardPrice; }

// Judged again when a drag is released, because the bread total may have dropped since the drag
// began.
bool Card::IsPlayable() const {
    return cardOwner == CardOwner::CardHandPopup && cardState == CardState::Ready && CanAfford();
}

// ---- binding ------------------------------------------------------------------------------------

void Card::Initialize(const CardData& cardData) {
    // Keeps the address and not a copy, so the record must outlive its use by this card.
    _data = &cardData;
    _cardId = cardData.charId;
    // A character without its portrait yet shows a blank picture with its name (noted once).
    const bool hasPortrait = Engine::Sprites::Find(cardData.cardSprite) != nullptr;
    if (!hasPortrait) {
        static std::set<std::string> noted;
        // The set is keyed by sprite name, so several cards lacking the same picture log a single
        // warning.
        if (noted.insert(cardData.cardSprite).second)
            Core::ToolKits::Log::Warning("{}: 卡牌图片 {} 不存在，使用空白头像", cardData.charId, cardData.cardSprite);
    }
    if (ShapeImage* image = cardImage.Get()) image->SetSprite(hasPortrait ? cardData.cardSprite : std::string(BlankPortrait));
    if (Engine::Ui::Image* mask = cardMaskImage.Get()) mask->SetSprite(hasPortrait ? cardData.cardSprite : std::string(BlankMask));
    if (Engine::Ui::Text* name = nameText.Get()) {
        name->SetText(cardData.charName);
        name->GetNode().Activate(!hasPortrait);
    }
    SetMaskColor(MaskColor::Unclickable, false);
    SetHighlight(false);
    // An ally brings its own price and cooldown and an enemy costs nothing; a record of any other
    // type leaves both values as they were.
    if (const auto* ally = dynamic_cast<const Characters::Common::AllyData*>(&cardData)) {
        cardPrice = ally->cardPrice;
        cardCd = ally->cardCd;
    } else if (dynamic_cast<const Characters::Common::EnemyData*>(&cardData)) {
        cardPrice = 0;
        cardCd = 0;
    }
    if (UI::Components::SpriteNumberGUI* price = priceText.Get()) price->SetNumber(std::to_string(cardPrice));
}

// ---- states -------------------------------------------------------------------------------------

void Card::TransitionToState(CardState newState) {
    // Cards outside the hand have no states to pass through. Asking for the current state does
    // nothing, so a second request for Cooling does not restart a running cooldown.
    if (cardOwner != CardOwner::CardHandPopup || newState == cardState) return;
    switch (newState) {
        case CardState::Cooling:
            // In each case the state is stored before the look changes, because SetDark(false)
            // refuses a hand card whose state is not yet Ready.
            cardState = newState;
            if (!CanAfford()) SetGray(true);
            SetDark(true);
            // Without recharge the card leaves Cooling within this same call. The nested
            // transition works because cardState is already Cooling and so differs from both
            // possible targets.
            if (NoRecharge) TransitionToStateByBreadCount();
            else {
                // Stops an earlier routine first, so that two timers cannot drive the same mask.
                StopRoutine(_cooldown);
                _cooldown = StartRoutine(CooldownRoutine());
            }
            break;
        case CardState::Waiting:
            cardState = newState;
            SetGray(true);
            SetDark(true);
            SetMaskFillAmount(0);
            break;
        case CardState::Ready:
            cardState = newState;
            // While another card is selected, or the removal mode is on, a card that becomes
            // ready stays dark until that ends.
            if ((!GlowCard() || GlowCard() == this) && !_removalMode) SetDark(false);
            SetGray(false);
            SetMaskFillAmount(0);
            break;
        default: throw std::out_of_range("newState");
    }
}

void Card::TransitionToStateByBreadCount() {
    TransitionToState(CanAfford() ? CardState::Ready : CardState::Waiting);
}

void Card::OnBreadCountChanged(int) {
    if (cardOwner != CardOwner::CardHandPopup) return;
    // While cooling, a bread change affects the grey look alone; the state is settled by the
    // routine when its time is up. Otherwise the total decides at once: with a price of 50, going
    // from 40 to 50 turns Waiting into Ready.
    if (cardState == CardState::Cooling) SetGray(!CanAfford());
    else TransitionToStateByBreadCount();
}

Engine::Routine Card::CooldownRoutine() {
    float timer = 0;
    while (true) {
        // Tested before the timer advances, so a cooldown of 0 ends here and the division below is
        // not reached.
        if (timer >= cardCd) {
            TransitionToStateByBreadCount();
            co_return;
        }
        timer += Engine::Time::Dt();
        // The mask shrinks as time passes: 2 seconds into a cooldown of 5 it covers 0.6. The clamp
        // keeps the last step, which may overshoot, from going negative; the state then changes
        // when the routine next resumes.
        SetMaskFillAmount(std::max(0.0f, 1.0f - timer / cardCd));
        co_await Engine::NextFrame();
    }
}

// ---- appearance ---------------------------------------------------------------------------------

void Card::ApplyGrayMaterial() {
    const Engine::MaterialPtr& material = _isGray ? GrayMaterial() : PlainMaterial();
    // Gathered afresh on each call, so images added since the last one, such as price glyphs, get
    // the right material too. The member list is only a reused buffer.
    _images.clear();
    GetNode().FindAllBelow(_images, true);
    for (Engine::Ui::Image* image : _images)
        if (image->GetMaterial() != material) image->SetMaterial(material);
}

void Card::SetGray(bool isGray) {
    if (isGray == _isGray) return;
    // Only hand cards follow the bread total. A deck card greyed while its copy sits in the hand
    // must come back when the copy returns, whatever the bread (otherwise the hand fill skips it
    // for the whole battle).
    if (!isGray && cardOwner == CardOwner::CardHandPopup && !CanAfford()) return;
    _isGray = isGray;
    ApplyGrayMaterial();
    UpdateTextColor();
}

void Card::SetDark(bool isDark) {
    if (isDark == _isDark) return;
    if (isDark) {
        _isDark = true;
        if (ShapeImage* image = cardImage.Get()) image->SetColor(MyColor::GrayColor);
    } else {
        // A hand card that is cooling or too expensive refuses to brighten, so lifting the dark
        // look after a selection cannot make it appear playable.
        if (cardOwner == CardOwner::CardHandPopup && (!CanAfford() || cardState != CardState::Ready)) return;
        _isDark = false;
        if (ShapeImage* image = cardImage.Get()) image->SetColor(Engine::Color::White());
    }
    UpdateTextColor();
}

void Card::UpdateTextColor() {
    UI::Components::SpriteNumberGUI* text = priceText.Get();
    if (!text) return;
    // Grey wins over dark. The dark tint is worked out from the stored original colour and not the
    // current one, so repeated calls do not fade the text further; alpha is scaled as well, from 1
    // to 0.7.
    if (_isGray) text->SetColor(MyColor::GrayColor);
    else if (_isDark) {
        const Engine::Color c = _countTextOriginalColor;
        text->SetColor({c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a * 0.7f});
    } else text->SetColor(_countTextOriginalColor);
}

void Card::SetGlowHighlight(bool glow) {
    _isGlow = glow;
    // Turning the glow off clears both references whichever card they name. To move the glow,
    // switch the old card off before the new one on, or the new selection is lost.
    _selectedCard = glow ? this : nullptr;
    _glowCard = glow ? this : nullptr;
    if (Engine::Ui::Image* g = cardGlow.Get()) g->GetNode().Activate(glow);
    const float s = glow ? GlowScale : 1.0f;
    GetNode().SetLocalScale({s, s, 1});
}

void Card::SetHighlight(bool highlight) {
    // The early return matters beyond saving work: removing a highlight shows the mask in its
    // unessential tint, and a card that was not highlighted must not gain that mask.
    if (highlight == _isHighlight) return;
    _isHighlight = highlight;
    const float s = highlight ? GlowScale : 1.0f;
    GetNode().SetLocalScale({s, s, 1});
    SetMaskColor(highlight ? MaskColor::Unclickable : MaskColor::Unessential, !highlight);
}

void Card::SetMaskFillAmount(float fillAmount) {
    // Recorded even when there is no mask image, because clicks and drags are refused on this flag
    // and not on what is visible.
    _isMask = fillAmount > 0;
    Engine::Ui::Image* mask = cardMaskImage.Get();
    if (!mask) return;
    if (!_isMask) {
        mask->GetNode().Activate(false);
        return;
    }
    if (!mask->GetNode().ActiveFlag()) mask->GetNode().Activate(true);
    mask->SetFillAmount(fillAmount);
}

// Changes only the tint and visibility and leaves _isMask alone, so a guide card covered by a mask
// from SetHighlight() can still be clicked.
void Card::SetMaskColor(MaskColor maskColor, bool isActive) {
    Engine::Ui::Image* mask = cardMaskImage.Get();
    if (!mask) return;
    if (maskColor == MaskColor::Unclickable) mask->SetColor(MaskUnclickableColor);
    else if (maskColor == MaskColor::Unessential) mask->SetColor(MaskUnessentialColor);
    mask->GetNode().Activate(isActive);
}

// Undoes what lying in a cell may have done to the marker: it goes back under the top canvas at
// cell scale, uncropped and white. The offset is a plain field, so the vertices are marked dirty
// after it is written.
void Card::RestoreCardAppearance(ShapeImage* card) {
    if (!card) return;
    Manager::GameManager* game = Manager::GameManager::Instance();
    if (game && game->topUICanvas) card->GetNode().SetParent(&game->topUICanvas->GetNode(), true);
    card->GetNode().SetLocalScale({UI::Cell::CardScaleOnCell.x, UI::Cell::CardScaleOnCell.y, 1});
    card->offset = 0;
    card->SetColor(Engine::Color::White());
    card->SetVerticesDirty();
}

// ---- clicks -------------------------------------------------------------------------------------

void Card::OnClicked() {
    if (_isDragging) return;
    // Before the battle a click on a hand card only sends it back to the deck, so a card the bread
    // cannot pay for (grey from the moment it joined) can still be taken out of the hand.
    const bool returnsToDeck = cardOwner == CardOwner::CardHandPopup && !Manager::GameManager::IsStartGame;
    // Grey, dark or masked cards ignore clicks, with the return to the deck as the one exception.
    if ((_isGray || _isDark || _isMask) && !returnsToDeck) return;
    auto* sounds = Commons::Sounds::SoundManager::Instance();
    switch (cardOwner) {
        case CardOwner::CardHandPopup:
            if (sounds)
                sounds->PlaySound(_isGlow ? Commons::Sounds::SoundName::SFX_card_cancel
                                          : Commons::Sounds::SoundName::SFX_card_selected,
                                  Commons::Sounds::MixerType::SFX, false);
            // The flag is true when the click selects the card and false when it cancels a
            // selection or comes before the battle. The glow is not changed here, and the sound is
            // chosen before listeners run because they may change it.
            GlobalEvents::NotifyOnClickHandCard(this, Manager::GameManager::IsStartGame && !_isGlow);
            break;
        case CardOwner::CardDeckPopup:
            if (sounds) {
                sounds->PlaySound(Commons::Sounds::SoundName::SFX_card_fly, Commons::Sounds::MixerType::SFX, false);
                if (_data && !_data->voiceGroup.guideClickedSounds.soundGroup.empty())
                    sounds->PlaySound(_data->voiceGroup.guideClickedSounds.soundGroup, true);
            }
            GlobalEvents::NotifyOnClickDeckCard(this);
            break;
        case CardOwner::CardGuidePopup: GlobalEvents::NotifyOnClickGuideCard(this, _isHighlight); break;
        default: throw std::out_of_range("cardOwner");
    }
}

// ---- drags --------------------------------------------------------------------------------------

void Card::OnPointer(const Engine::PointerEvent& e) {
    switch (e.kind) {
        case Engine::PointerKind::DragBegin: OnBeginDrag(e); break;
        case Engine::PointerKind::Drag: OnDrag(e); break;
        case Engine::PointerKind::DragEnd: OnEndDrag(e); break;
        default: break;
    }
}

void Card::OnBeginDrag(const Engine::PointerEvent& e) {
    Engine::Node* parent = GetNode().Parent();
    // Looked up at each drag, since a card can move between parents. The card receives the drag
    // itself, so it passes the events on to let the list scroll; the area gets the begin even when
    // the card cannot be played.
    _scrollRect = parent ? parent->FindAbove<Engine::Ui::ScrollArea>() : nullptr;
    if (Engine::Ui::ScrollArea* scroll = _scrollRect.Get()) scroll->RelayDragBegin(e);
    // Only a hand card is played onto the board. A deck card is still on the screen for a moment
    // after the start (the deck flies away), in its plain look: dragged then, it placed its ally
    // without its price being judged.
    if (_isGray || _isDark || _isMask || _isGlow || cardOwner != CardOwner::CardHandPopup) {
        _isDragging = false;
    } else {
        _isDragging = true;
        _dragStartPosition = e.position;
    }
}

void Card::OnDrag(const Engine::PointerEvent& e) {
    Engine::Ui::ScrollArea* scroll = _scrollRect.Get();
    // Before the battle a drag can only scroll, even though OnBeginDrag() may have marked the card
    // as dragging.
    if (!Manager::GameManager::IsStartGame) {
        if (scroll) scroll->RelayDrag(e);
        return;
    }
    if (!_isDragging) return;
    // The distance is signed and measured from the start of the drag: with a threshold of 38.4, a
    // drag from x 100 shows the preview beyond 138.4. Vertical movement plays no part.
    if (e.position.x - _dragStartPosition.x > HorizontalMoveThreshold()) {
        HandleHorizontalDrag(e.position);
    } else {
        // Back to the left: the preview goes and the hand scrolls instead.
        if (scroll) scroll->RelayDrag(e);
        RemoveTemporaryCard();
    }
}

void Card::HandleHorizontalDrag(Engine::Vec2 mousePosition) {
    // Created by the first event past the threshold and kept for those that follow. If no marker
    // can be spawned, the reference stays empty and the next drag event tries again.
    if (!_markerCard) {
        _selectedCard = this;
        ShapeImage* marker = Commons::Tools::NoMaskCardFactory::SpawnNoMaskCard(*this);
        if (!marker) return;
        _markerCard = marker;
        if (UI::CellManager* cells = UI::CellManager::Instance()) cells->ShowCellGuides(true);
        RestoreCardAppearance(marker);
    }
    ShapeImage* marker = _markerCard.Get();
    using Core::ToolKits::PositionConvert2D;
    const Engine::Vec3 uiPoint = PositionConvert2D::ScreenPointToUIPoint(mousePosition);
    const Engine::Vec2 worldPoint = PositionConvert2D::ScreenPointToWorldPoint(mousePosition);
    UI::Cell* cell = nullptr;
    // Room for four colliders at the point; the first whose node has a Cell is taken.
    Engine::Collider* hits[4];
    const size_t n = Engine::Physics::AtPoint(worldPoint, Commons::Tools::LayerFilter::CellFilter(), hits);
    for (size_t i = 0; i < n && !cell; ++i) cell = hits[i]->GetNode().Find<UI::Cell>();

    auto follow = [&] { marker->GetNode().SetPosition({uiPoint.x, uiPoint.y, marker->GetNode().Position().z}); };
    // The marker is restored and handed over only when the cell under the pointer changes, so
    // while it stays over one free cell nothing is redone.
    if (cell != _currentHitCell.Get()) {
        // The free cell the preview lay on no longer holds it.
        if (UI::Cell* previous = _currentHitCell.Get(); previous && !previous->isActive && previous->shapeCard.Get() == marker)
            previous->shapeCard.Reset();
        _currentHitCell = cell;
        RestoreCardAppearance(marker);
        if (!cell) {
            follow();
            return;
        }
        if (!cell->isActive) {
            ShapeImage* ref = marker;
            cell->SetShapeCard(ref);
        }
    } else if (!cell) {
        follow();
        return;
    }
    // An occupied cell cannot take the preview, so the marker keeps following the pointer above
    // it. Over a free cell it stays where the cell put it.
    if (cell && cell->isActive) follow();
}

void Card::OnEndDrag(const Engine::PointerEvent& e) {
    if (Engine::Ui::ScrollArea* scroll = _scrollRect.Get()) scroll->RelayDragEnd(e);
    if (!_isDragging) return;
    _isDragging = false;
    UI::Cell* cell = _currentHitCell.Get();
    // The cell must still be free and the card still payable and ready. If a test or the spawn
    // fails, the drag ends like a cancelled one and the marker is recycled below.
    if (cell && !cell->isActive && _markerCard && IsPlayable()) {
        if (CardPlacement::SpawnAlly(*this, *cell)) {
            cell->SetLightMarker();
            ShapeImage* marker = _markerCard.Get();
            cell->SetShapeCard(marker);
            // The placed marker now belongs to the cell. Both references are dropped so that
            // RemoveTemporaryCard() finds no marker and does not recycle it, and before the
            // notification so that listeners see no preview left.
            _currentHitCell.Reset();
            _markerCard.Reset();
            GlobalEvents::NotifyOnCardDropped(this);
        }
    }
    _selectedCard.Reset();
    RemoveTemporaryCard();
}

void Card::RemoveTemporaryCard() {
    ShapeImage* marker = _markerCard.Get();
    // Makes repeated calls harmless: OnDrag() calls this at every event left of the threshold, and
    // OnEndDrag() calls it after a successful placement as well.
    if (!marker) return;
    if (UI::CellManager* cells = UI::CellManager::Instance()) cells->ShowCellGuides(false);
    // Done before recycling, so that a free cell does not go on pointing at a marker already back
    // in the pool.
    if (UI::Cell* cell = _currentHitCell.Get(); cell && !cell->isActive && cell->shapeCard.Get() == marker)
        cell->shapeCard.Reset();
    if (auto* pools = Commons::Tools::PoolManager::Instance()) pools->Recycle(marker);
    _markerCard.Reset();
    _currentHitCell.Reset();
}

// ---- life cycle ---------------------------------------------------------------------------------

void Card::OnCreate() {
    _button = GetNode().Find<Engine::Ui::Button>();
    if (Engine::Ui::Button* button = _button.Get()) {
        // The card shows its states with its own tints and materials, so the button's transition
        // is switched off.
        button->SetTransition(Engine::Ui::Transition::None);
        button->OnClick.Add(this, &Card::OnClicked);
    }
    // Read before any tint is applied; UpdateTextColor() derives the dark colour from it and
    // restores it later.
    if (UI::Components::SpriteNumberGUI* text = priceText.Get()) _countTextOriginalColor = text->GetColor();
    ApplyGrayMaterial();
    if (Engine::Ui::Image* mask = cardMaskImage.Get())
        if (mask->Type() != Engine::Ui::ImageType::Radial360) mask->SetType(Engine::Ui::ImageType::Radial360);
}

void Card::Start() {
    ApplyGrayMaterial();  // the price glyphs exist by now
    GlobalEvents::OnBreadCountChanged.Add(this, &Card::OnBreadCountChanged);
    _listening = true;
    // Bread may have changed before this card began to listen, so a hand card takes its state from
    // the current total without waiting for the next change.
    if (cardOwner == CardOwner::CardHandPopup) TransitionToStateByBreadCount();
}

void Card::OnDestroying() {
    // Start() may not have run yet, in which case there is no listener to remove.
    if (_listening) GlobalEvents::OnBreadCountChanged.Remove(this, &Card::OnBreadCountChanged);
    _listening = false;
    if (_selectedCard.Get() == this) _selectedCard.Reset();
    if (_glowCard.Get() == this) _glowCard.Reset();
}

// Returns the card to its plain look for any owner. The flags are written directly because
// SetGray(false) and SetDark(false) would refuse a hand card that is too expensive or not ready.
// The cooldown stops first, or it would go on filling the mask and changing the state.
void Card::ResetLook() {
    StopRoutine(_cooldown);
    if (_selectedCard.Get() == this) _selectedCard.Reset();
    if (_glowCard.Get() == this) _glowCard.Reset();
    cardState = CardState::Ready;
    _isGlow = false;
    _isHighlight = false;
    _isDark = false;
    _isGray = false;
    _isMask = false;
    // Runs after the flags are cleared because it picks the material from _isGray;
    // UpdateTextColor() at the end depends on the same order.
    ApplyGrayMaterial();
    if (ShapeImage* image = cardImage.Get()) image->SetColor(Engine::Color::White());
    if (Engine::Ui::Image* g = cardGlow.Get()) g->GetNode().Activate(false);
    if (Engine::Ui::Image* mask = cardMaskImage.Get()) mask->GetNode().Activate(false);
    GetNode().SetLocalScale({1, 1, 1});
    UpdateTextColor();
}

}  // namespace Items::Cards
