/*
 * Deals character cards into a grid and shows the details of the selected one. The first opening
 * and both tab toggles lead to StartLoading, which replaces a running fill with a new one; the
 * routine returns the old cards, adds slots where needed, deals the new cards over several frames
 * and selects the first. Clicks arrive through a global event and end in the same ShowCardDetails.
 * The dealt cards and the selection are shared by all these paths, and both are held by handle.
 */
#include "UI/Popups/CardGuidePopup.h"

#include <fmt/format.h>

#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/EnemyDataList.h"
#include "Commons/Sounds/MixerType.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Sounds/SoundName.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/Log.h"
#include "Items/Cards/Card.h"
#include "Items/Cards/CardData.h"
#include "Manager/GameManager.h"
#include "assets/Templates.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonImage.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UiTweens.h"

namespace UI::Popups {

using Commons::Tools::GlobalEvents;
using Commons::Tools::PoolManager;
using Commons::Tools::PoolType;
using Core::ToolKits::Log;
using Items::Cards::Card;

void CardGuidePopup::OnCreate() {
    DynamicUI::OnCreate();
    Engine::Instance<CardGuidePopup>::Set(this);
}

void CardGuidePopup::Start() {
    HideAtOnce();
    InitSlotList();
    if (Engine::Ui::Toggle* t = factionAllyToggle.Get()) t->OnChanged.Add(this, &CardGuidePopup::OnAllyToggleChanged);
    if (Engine::Ui::Toggle* t = factionEnemyToggle.Get()) t->OnChanged.Add(this, &CardGuidePopup::OnEnemyToggleChanged);
    GlobalEvents::OnClickGuideCard.Add(this, &CardGuidePopup::OnClickGuideCard);
    // Tells OnDestroying that the handlers are registered, so a popup destroyed before its Start
    // removes nothing.
    _listening = true;
}

void CardGuidePopup::OnDestroying() {
    if (_listening) {
        // The toggles are looked up again here because they may have been destroyed before this
        // popup.
        if (Engine::Ui::Toggle* t = factionAllyToggle.Get()) t->OnChanged.Remove(this, &CardGuidePopup::OnAllyToggleChanged);
        if (Engine::Ui::Toggle* t = factionEnemyToggle.Get())
            t->OnChanged.Remove(this, &CardGuidePopup::OnEnemyToggleChanged);
        GlobalEvents::OnClickGuideCard.Remove(this, &CardGuidePopup::OnClickGuideCard);
        _listening = false;
    }
    Engine::Instance<CardGuidePopup>::ClearIf(this);
}

void CardGuidePopup::InitSlotList() {
    _slotList.clear();
    Engine::Node* grid = content.Get();
    if (!grid) return;
    for (size_t i = 0; i < grid->ChildCount(); ++i) _slotList.emplace_back(grid->ChildAt(i));
}

void CardGuidePopup::PopupShow(float duration) {
    if (isShowing() && !IsHiding()) return;
    // A show that interrupts a closing keeps the pause the closing has not given back yet.
    if (!IsHiding()) Manager::GameManager::PauseGame();
    // In front of whatever was built after it (menus, buttons), veil first.
    if (Engine::Ui::Group* veil = dim.Get()) {
        veil->GetNode().SetIndex(1 << 30);
        veil->SetBlocksPointer(true);
        // A fade still running from the last closing is stopped first, or two tweens would write
        // the same alpha. The new one runs on unscaled time, so it also plays while the game is
        // paused.
        _dimFade.Kill();
        _dimFade = Engine::Ui::Tween::Alpha(veil, 1, DimDuration).Unscaled().Owner(this);
    }
    // Moved after the veil, so the panel ends up in front of it.
    GetNode().SetIndex(1 << 30);
    DynamicUI::PopupShow(duration);
    // Closing fades the figure's alpha to 0. That fade is stopped before the full colour is put
    // back, otherwise it would go on and hide the figure again.
    _pictureFade.Kill();
    if (Engine::Ui::SkeletonImage* picture = characterSkeleton.Get()) picture->SetColor(Engine::Color::White());
    if (_isInitialized) return;
    _isInitialized = true;
    // Recorded before SetOn, so that if the toggle reports the change, its handler sees no
    // difference and returns. The load below is then the one that deals the allies, whether or not
    // the toggle was already on.
    _allyToggleLastIsOn = true;
    if (Engine::Ui::Toggle* t = factionAllyToggle.Get()) t->SetOn(true);
    const Manager::GameManager* game = Manager::GameManager::Instance();
    StartLoading(game ? game->allyDataSO.get() : static_cast<const Characters::Common::AllyDataList*>(nullptr));
}

void CardGuidePopup::PopupHide(float duration) {
    if (!isShowing() || IsHiding()) return;
    if (Engine::Ui::SkeletonImage* picture = characterSkeleton.Get()) {
        _pictureFade.Kill();
        _pictureFade = Engine::Ui::Tween::Alpha(picture, 0, PictureFadeDuration).Unscaled().Owner(this);
    }
    if (Engine::Ui::Group* veil = dim.Get()) {
        // The veil lets clicks through from the start of the closing, not only once it has faded
        // out.
        veil->SetBlocksPointer(false);
        _dimFade.Kill();
        _dimFade = Engine::Ui::Tween::Alpha(veil, 0, DimDuration).Unscaled().Owner(this);
    }
    DynamicUI::PopupHide(duration);
    Manager::GameManager::ResumeGame();
}

// Reports of an unchanged state are dropped, and switching off is only remembered. Going from
// allies to enemies therefore records false here and starts one load, from the enemy handler.
void CardGuidePopup::OnAllyToggleChanged(bool isOn) {
    if (isOn == _allyToggleLastIsOn) return;
    _allyToggleLastIsOn = isOn;
    // The tab group settles its first tab before the guide was ever opened: nothing to deal yet,
    // the first opening deals the allies.
    if (!isOn || !_isInitialized) return;
    const Manager::GameManager* game = Manager::GameManager::Instance();
    StartLoading(game ? game->allyDataSO.get() : static_cast<const Characters::Common::AllyDataList*>(nullptr));
}

void CardGuidePopup::OnEnemyToggleChanged(bool isOn) {
    if (isOn == _enemyToggleLastIsOn) return;
    _enemyToggleLastIsOn = isOn;
    // The tab group settles its first tab before the guide was ever opened: nothing to deal yet,
    // the first opening deals the allies.
    if (!isOn || !_isInitialized) return;
    const Manager::GameManager* game = Manager::GameManager::Instance();
    StartLoading(game ? game->enemyDataSO.get() : static_cast<const Characters::Common::EnemyDataList*>(nullptr));
}

// Works for both lists: it needs Count() and Item(i), with items that have a charName and that
// Card::Initialize accepts.
template <class List>
void CardGuidePopup::StartLoading(const List* cardList) {
    // A switch while the other side is still being dealt: that filling stops, and this one
    // gives back whatever it had dealt.
    Engine::StopRoutine(_loadRoutine);
    _loadRoutine = StartRoutine(LoadCardsRoutine(cardList));
}

// Empties the grid but leaves its slots for the next fill. Cards destroyed elsewhere are skipped,
// and without a pool the cards are destroyed instead of recycled.
void CardGuidePopup::ReturnCards() {
    PoolManager* pools = PoolManager::Instance();
    for (const auto& handle : _cards) {
        Card* card = handle.Get();
        if (!card) continue;
        // Cleared before recycling, so that the widget's next user does not get a highlighted
        // card.
        card->SetHighlight(false);
        // Back to the look every other owner of the widget expects.
        if (Engine::Node* plate = card->GetNode().Child(PricePlateName)) plate->Activate(true);
        if (pools) pools->Recycle(card);
        else Engine::Destroy(card->NodePtr());
    }
    _cards.clear();
    // The same widget may come back from the pool as another character. With the old selection
    // kept, a click on it would count as a click on the card already selected and be ignored.
    _lastSelectedCard.Reset();
}

template <class List>
Engine::Routine CardGuidePopup::LoadCardsRoutine(const List* cardList) {
    // Comes before the checks below, so when something is missing the grid ends up empty instead
    // of still showing the other side.
    ReturnCards();
    Engine::Node* grid = content.Get();
    Card* cardTemplate = baseCardTemplate.Get();
    PoolManager* pools = PoolManager::Instance();
    if (!cardList || !grid || !cardTemplate || !pools) {
        Log::Error("CardGuidePopup: 缺少角色数据、卡槽容器、卡牌模板或对象池，图鉴为空");
        co_return;
    }
    const int count = cardList->Count();
    const int children = static_cast<int>(grid->ChildCount());
    if (children < count) {
        // Only the shortage is added, in whole rows: 12 definitions and 10 children lack 2, (2 +
        // 4) / 5 = 1 row, so 5 slots. Slots are not removed again; a shorter list later leaves the
        // last ones empty.
        const int rows = (count - children + SlotsPerRow - 1) / SlotsPerRow;
        for (int i = 0; i < rows * SlotsPerRow; ++i) {
            Engine::Node* slot = slotTemplate ? Engine::Clone(*slotTemplate.Get(), grid).Get() : nullptr;
            if (!slot) {
                slot = grid->CreateChild("Slot");
                slot->Add<Engine::Ui::Rectangle>();
            }
            slot->SetLocalPosition({0, 0, 0});
            _slotList.emplace_back(slot);
        }
    }
    co_await Engine::NextFrame();
    for (int i = 0; i < count; ++i) {
        const auto& definition = cardList->Item(i);
        // A definition without a living slot is skipped, and the fill goes on with the next one.
        Engine::Node* slot = static_cast<size_t>(i) < _slotList.size() ? _slotList[static_cast<size_t>(i)].Get() : nullptr;
        Card* card = slot ? pools->Spawn(cardTemplate, PoolType::UICanvas, "Card_" + definition.charName) : nullptr;
        if (card) {
            // A card from the pool keeps the name of its last life.
            card->GetNode().SetName("Card_" + definition.charName);
            // The world place is not kept: the card takes its place from the slot, and both
            // positions are zeroed because a pooled card can carry those of its last use.
            card->GetNode().SetParent(slot, false);
            card->GetNode().SetLocalPosition({0, 0, 0});
            if (auto* rect = card->GetNode().Find<Engine::Ui::Rectangle>()) rect->SetAnchoredPosition({0, 0});
            card->Initialize(definition);
            card->cardOwner = Items::Cards::CardOwner::CardGuidePopup;
            card->SetMaskColor(Items::Cards::MaskColor::Unessential, true);
            // Enemies are never bought: their cards show no price.
            if (Engine::Node* plate = card->GetNode().Child(PricePlateName))
                plate->Activate(dynamic_cast<const Characters::Common::AllyData*>(&definition) != nullptr);
            _cards.emplace_back(card);
        }
        // Counts definitions, not cards made, so skipped ones use up the frame's share too. With
        // 10 definitions it waits after the 4th and the 8th.
        if ((i + 1) % CardsPerFrame == 0) co_await Engine::NextFrame();
    }
    co_await Engine::NextFrame();
    // The first card is selected without sound, since no click caused it. If no card could be
    // dealt, the texts and the figure stay as they were.
    if (Card* first = _cards.empty() ? nullptr : _cards.front().Get()) ShowCardDetails(first, false);
}

// A click on the selected card does nothing: it neither deselects the card nor repeats its sound.
void CardGuidePopup::OnClickGuideCard(Card* card, bool highlight) {
    (void)highlight;
    if (!card || card == _lastSelectedCard.Get()) return;
    ShowCardDetails(card, true);
}

// The skeleton named after the character's id is tried first, and a load that returns null falls
// through to the template. An empty id skips the first attempt, so no path without a name is
// requested.
std::shared_ptr<const Engine::SkeletonData> CardGuidePopup::PictureData(const Items::Cards::CardData& definition) {
    if (!definition.charId.empty())
        if (auto own = Engine::SkeletonData::Load("skeletons/" + definition.charId)) return own;
    if (!definition.characterTemplate.empty() && Engine::Templates::Contains(definition.characterTemplate))
        if (Engine::Node* templ = Engine::Templates::Get(definition.characterTemplate))
            if (const auto* skeleton = templ->FindBelow<Engine::Skeleton>(true)) return skeleton->Data();
    return nullptr;
}

// Moves the highlight from the previous card to this one, then fills the texts and the figure from
// its data. A card without data is still selected, but the details are left untouched.
void CardGuidePopup::ShowCardDetails(Card* card, bool playSound) {
    if (!card) return;
    const Items::Cards::CardData* definition = card->data();
    if (playSound)
        if (auto* sounds = Commons::Sounds::SoundManager::Instance()) {
            // The character's own voice plays only if a sound group is named; the selection effect
            // plays on every audible selection.
            if (definition && !definition->voiceGroup.guideClickedSounds.soundGroup.empty())
                sounds->PlaySound(definition->voiceGroup.guideClickedSounds.soundGroup, true);
            sounds->PlaySound(Commons::Sounds::SoundName::SFX_card_selected, Commons::Sounds::MixerType::SFX, true);
        }
    if (Card* previous = _lastSelectedCard.Get(); previous && previous != card) previous->SetHighlight(false);
    _lastSelectedCard = card;
    card->SetHighlight(true);
    if (!definition) return;
    // `statsTexts` and `StatsLabels` share their index and both have 7 entries, so text 0 shows
    // the value for label 0 and so on.
    for (size_t i = 0; i < statsTexts.size(); ++i)
        if (Engine::Ui::Text* text = statsTexts[i].Get()) text->SetText(fmt::format("{}", definition->GetStats(StatsLabels[i])));
    if (Engine::Ui::Text* text = descriptionText.Get()) text->SetText(definition->description);
    if (Engine::Ui::Text* text = cardNameText.Get()) text->SetText(definition->charName);
    if (Engine::Ui::SkeletonImage* picture = characterSkeleton.Get()) {
        auto data = PictureData(*definition);
        if (!data) Log::Warning("CardGuidePopup: {} 没有骨骼动画，图鉴不显示形象", definition->charId);
        // Null data is set as well, so the previous character's figure does not stay beside the
        // new name. The warning has to come before this line because `data` is moved from here.
        picture->SetData(std::move(data));
        picture->SetStartAnimation(PictureAnimation, true);
        picture->Rebuild();
    }
}

}  // namespace UI::Popups
