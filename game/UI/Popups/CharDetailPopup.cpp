/*
 * Shows one board character in a panel and lets the player buy levels for it or reset it.
 * Selection events choose the character, whose handle is stored in a static shared by the class;
 * the update methods read it again each time and return when it is empty, so a late event or click
 * finds nothing to do. PopupShow listens to the character's own events and fills the panel, and
 * PopupHide undoes both, so showing another character must first drop the old subscription. Clicks
 * change experience, level or equipment and then redraw from the character, never from the texts
 * on screen. Build makes the node tree and sets the references that the rest tests for null before
 * use.
 */
#include "UI/Popups/CharDetailPopup.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Commons/CustomComponent/SoundButton.h"
#include "Commons/Sounds/SoundGroupLibrary.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/Character.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/EffectsController.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/Const.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/Log.h"
#include "UI/Components/EquipSlot.h"
#include "UI/Components/PopupInstance.h"
#include "UI/Components/UiElements.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "render/SpriteDrawable.h"
#include "skeleton/SkeletonImage.h"
#include "ui/Button.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace UI::Popups {

using Characters::Common::Ally;
using Characters::Common::CharacterType;
using Characters::Common::Equipment;
using Commons::Tools::GlobalEvents;
using Core::ToolKits::Log;

namespace {

// Gives null both for a null character and for one that is not an Ally, so callers can test the
// result alone.
Ally* AsAlly(Characters::Common::Character* c) { return dynamic_cast<Ally*>(c); }

// A text that was never set, or is gone, is skipped, so a panel with fewer texts still updates the
// others.
void SetText(const Engine::Ref<Engine::Ui::Text>& text, const std::string& value) {
    if (Engine::Ui::Text* t = text.Get()) t->SetText(value);
}

}  // namespace

CharDetailPopup::Character* CharDetailPopup::ShowingCharacter() { return _showingCharacter.Get(); }

// ---- life ---------------------------------------------------------------------------------------

void CharDetailPopup::OnCreate() {
    DynamicUI::OnCreate();
    // Remembers whether this object became the shared instance. OnDestroying depends on it: a
    // duplicate that did not must leave the shared instance and the shown character alone.
    _isInstance = Components::PopupInstance::Claim(this, "CharDetailPopup", "角色详情面板");
}

void CharDetailPopup::Start() {
    // The popup is put away before the two notices below are connected. They are not symmetric:
    // true goes out when the show movement has finished, false as soon as hiding starts.
    if (isShowing()) HideAtOnce();
    OnShowComplete.Add(this, [] { GlobalEvents::NotifyOnCharDetailPopupShowChanged(true); });
    OnHideStart.Add(this, [] { GlobalEvents::NotifyOnCharDetailPopupShowChanged(false); });
    if (auto* b = levelUpButton.Get()) b->OnClick.Add(this, &CharDetailPopup::OnLevelUpButtonClick);
    if (auto* b = resetButton.Get()) b->OnClick.Add(this, &CharDetailPopup::OnResetButtonClick);
    if (auto* b = closeButton.Get()) b->OnClick.Add(this, &CharDetailPopup::OnCloseButtonClick);
    GlobalEvents::OnExpCountChanged.Add(this, &CharDetailPopup::OnExpCountChanged);
    GlobalEvents::OnSelectCharacter.Add(this, &CharDetailPopup::OnSelectCharacter);
    GlobalEvents::OnEquipAddedToCharacter.Add(this, &CharDetailPopup::OnEquipAddedToCharacter);
    // A lambda cannot be named again for removal, so its connection is kept and handed back in
    // OnDestroying.
    _refusedConnection = Characters::Controller::EquipmentManager::OnEquipRefused.Add(
        this, [this](Character* c, const std::string& why) { OnEquipRefused(c, why); });
    // Set once all the global events are connected, so that OnDestroying removes them only if
    // Start has run.
    _listening = true;
}

// Global events outlive the popup, so each handler added in Start must come off here, or a later
// event would call into a destroyed object. The shown character's own events are dropped
// separately, because they follow show and hide and not Start.
void CharDetailPopup::OnDestroying() {
    if (_listening) {
        GlobalEvents::OnExpCountChanged.Remove(this, &CharDetailPopup::OnExpCountChanged);
        GlobalEvents::OnSelectCharacter.Remove(this, &CharDetailPopup::OnSelectCharacter);
        GlobalEvents::OnEquipAddedToCharacter.Remove(this, &CharDetailPopup::OnEquipAddedToCharacter);
        Characters::Controller::EquipmentManager::OnEquipRefused.Remove(_refusedConnection);
        _listening = false;
    }
    RemoveStatsChanged(_subscribed.Get());
    if (_isInstance) {
        // The shown character is static and would outlast this object, so the owning instance
        // clears it along with itself.
        _showingCharacter.Reset();
        Engine::Instance<CharDetailPopup>::ClearIf(this);
        _isInstance = false;
    }
}

// ---- show and hide ------------------------------------------------------------------------------

void CharDetailPopup::OnSelectCharacter(Character* character, bool isSelect) {
    if (isSelect) PopupShow(character);
    else PopupHide(0);
}

// Null leaves the panel as it is. Showing the same character again keeps its subscription instead
// of adding a second one, which would run every refresh twice. The handle must be set before the
// update calls, since they take the character from it and not from the argument.
void CharDetailPopup::PopupShow(Character* character) {
    if (!character) return;
    if (Character* shown = _subscribed.Get(); shown && shown != character) RemoveStatsChanged(shown);
    if (_subscribed.Get() != character) AddStatsChanged(character);
    _showingCharacter = Engine::Handle<Character>(character);
    SetTip("");
    DynamicUI::PopupShow(0);
    UpdateCharCreation();
    // With true this also writes the stats and health, and the health step hides the panel again
    // if the character is already dead. The handle is then empty and UpdateButtonState returns at
    // once.
    UpdateEquipInfo(true);
    UpdateButtonState();
}

void CharDetailPopup::PopupHide(float duration) {
    DynamicUI::PopupHide(duration);
    // The highlight is switched off while the handle still leads to the character; after the reset
    // below the popup could no longer reach it. The handle may already be empty, because hiding
    // can be asked for more than once.
    if (Character* shown = _showingCharacter.Get()) {
        if (shown->effector) shown->effector->SetHighlight(false);
    }
    RemoveStatsChanged(_subscribed.Get());
    _showingCharacter.Reset();
}

// A character without an event manager is not recorded in _subscribed, so it is shown without live
// updates and there is nothing to remove later. The three handlers must match those in
// RemoveStatsChanged.
void CharDetailPopup::AddStatsChanged(Character* character) {
    if (!character || !character->eventManager) return;
    auto& events = *character->eventManager;
    events.OnStatsChanged.Add(this, &CharDetailPopup::UpdateBaseStatsInfo);
    events.OnHealthChanged.Add(this, &CharDetailPopup::UpdateCurCharHealthInfo);
    events.OnDeath.Add(this, &CharDetailPopup::OnCharacterDeath);
    _subscribed = Engine::Handle<Character>(character);
}

void CharDetailPopup::RemoveStatsChanged(Character*) {
    // Always the character listened to, whatever the caller holds: a second subscription can
    // never be left behind on a character shown before.
    Character* c = _subscribed.Get();
    // Cleared before the early return, so a character that is gone or has lost its event manager
    // does not stay recorded as listened to.
    _subscribed.Reset();
    if (!c || !c->eventManager) return;
    auto& events = *c->eventManager;
    events.OnStatsChanged.Remove(this, &CharDetailPopup::UpdateBaseStatsInfo);
    events.OnHealthChanged.Remove(this, &CharDetailPopup::UpdateCurCharHealthInfo);
    events.OnDeath.Remove(this, &CharDetailPopup::OnCharacterDeath);
}

void CharDetailPopup::OnCharacterDeath(bool) { PopupHide(0); }

// ---- contents -----------------------------------------------------------------------------------

void CharDetailPopup::UpdateCharCreation() {
    Character* c = ShowingCharacter();
    if (!c) return;
    SetText(characterNameText, c->charName);
    auto data = c->animator ? c->animator->skeletonDataAsset() : nullptr;
    Engine::Ui::Image* picture = characterPicture.Get();
    if (picture) {
        const Engine::SpriteDrawable* drawn = c->meshRenderer.Get();
        // The sprite stays null when there is skeleton data, which disables the still picture
        // below. It is also null for a character with neither, and then both pictures are off.
        const Engine::Sprite* sprite = !data && drawn ? drawn->GetSprite() : nullptr;
        picture->SetSprite(sprite);
        if (drawn) picture->SetColor(drawn->color);
        picture->SetEnabled(sprite != nullptr);
    }
    Engine::Ui::SkeletonImage* portrait = characterSkeleton.Get();
    if (!portrait) return;
    if (!data) {
        Log::Info("CharDetailPopup: {} 没有骨骼数据，头像用它的图片", c->GetNode().Name());
        portrait->SetEnabled(false);
        return;
    }
    if (!portrait->Enabled()) portrait->SetEnabled(true);
    // The data is moved away here, so the tests that depend on it have to stay above. The rebuild
    // comes last, once the data and the start animation are both set.
    portrait->SetData(std::move(data));
    portrait->SetStartAnimation("starting", true);
    portrait->Rebuild();
}

// Redraws the places from scratch: each is emptied first, then the worn pieces are put in by list
// order. With two pieces worn, places 0 and 1 are filled and 2 stays hidden; a fourth piece would
// have no place and is not drawn. Pass false when the stats need no rewrite or the caller does it.
void CharDetailPopup::UpdateEquipInfo(bool isUpdateBaseStats) {
    Character* c = ShowingCharacter();
    if (!c) return;
    Engine::Node* holder = unnecessaryEquipsContainer.Get();
    for (auto& slotRef : equipSlots) {
        Components::EquipSlot* slot = slotRef.Get();
        if (!slot || !slot->content) continue;
        Engine::Node* content = slot->content.Get();
        while (content->ChildCount() > 0) {
            Engine::Node* child = content->ChildAt(content->ChildCount() - 1);
            if (holder) child->SetParent(holder, false);
            else child->Activate(false);
        }
        slot->HideEquip();
    }
    if (c->equipManager) {
        const auto worn = c->equipManager->EquipList();
        for (size_t i = 0; i < worn.size() && i < equipSlots.size(); ++i)
            if (Components::EquipSlot* slot = equipSlots[i].Get()) slot->ShowEquip(*worn[i]);
    }
    if (isUpdateBaseStats) UpdateBaseStatsInfo();
}

// Puts the piece under the inactive holder node, where it is out of sight until UpdateEquipInfo
// shows it in a place.
void CharDetailPopup::AddEquip(Equipment& equipment) {
    equipment.state = Characters::Common::EquipmentState::InCharacter;
    if (Engine::Node* holder = unnecessaryEquipsContainer.Get()) equipment.SetSate(equipment.state, holder);
}

// A piece that went on makes an earlier refusal out of date, so the tip is cleared. The places are
// then redrawn from the shown character's own list, so a piece given to someone else does not
// appear among them.
void CharDetailPopup::OnEquipAddedToCharacter(Equipment* equipment) {
    if (!equipment) return;
    SetTip("");
    AddEquip(*equipment);
    if (isShowing()) UpdateEquipInfo(false);
}

void CharDetailPopup::OnEquipRefused(Character* character, const std::string& reason) {
    // Refusals for other characters are ignored. The first test matters when nothing is shown: a
    // null character would otherwise equal the null shown one and set the tip.
    if (character && character == ShowingCharacter()) SetTip(reason);
}

void CharDetailPopup::SetTip(const std::string& text) { SetText(tipText, text); }

std::string CharDetailPopup::StatText(float value) {
    // The shortest text that reads back as the same float ("0.11", "72"); the browser build's
    // standard library has no floating-point to_chars, so fmt writes it.
    return fmt::format("{}", value);
}

void CharDetailPopup::UpdateStatText(Engine::Ui::Text* text, float value) {
    if (text) text->SetText(StatText(value));
}

// For example, 0.125 gives 12.5, which rounds to 12 and returns 0.12, while 0.375 gives 37.5, then
// 38 and 0.38. Multiplying in double keeps the product of a float and 100 exact, so only true
// halves are treated as halves.
float CharDetailPopup::Round2(float value) {
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 100.0) / 100.0);
}

// Attack and defence lose their fraction, so 12.9 reads as 12, while speed, range and the two crit
// values keep two decimals. A character that is not an Ally gets a price of 0. The health update
// comes last because it can hide the panel and empty the handle.
void CharDetailPopup::UpdateBaseStatsInfo() {
    Character* c = ShowingCharacter();
    if (!c || !c->stats) return;
    auto& s = *c->stats;
    UpdateStatText(levelText.Get(), static_cast<float>(s.Level()));
    Ally* ally = AsAlly(c);
    UpdateStatText(levelCostValue.Get(), ally ? static_cast<float>(ally->GetUpgradeCost()) : 0.0f);
    UpdateStatText(attackValue.Get(), std::trunc(s.AttackOrigin()));
    UpdateStatText(defenseValue.Get(), std::trunc(s.Defense()));
    UpdateStatText(attackSpeedValue.Get(), Round2(s.AttSpeed()));
    UpdateStatText(attackRangeValue.Get(), Round2(s.AttRange()));
    UpdateStatText(critRateValue.Get(), Round2(s.CritRate()));
    UpdateStatText(critMultValue.Get(), Round2(s.CritMult()));
    UpdateCurCharHealthInfo();
}

void CharDetailPopup::UpdateCurCharHealthInfo() {
    Character* c = ShowingCharacter();
    if (!c || !c->stats) return;
    const float maxHealth = c->stats->MaxHealth();
    const float current = maxHealth - c->stats->LostHealth();
    SetText(healthBarText, StatText(std::trunc(current)) + "/" + StatText(std::trunc(maxHealth)));
    if (Engine::Ui::Rectangle* bar = healthBar.Get()) {
        Engine::Node& n = bar->GetNode();
        // A maximum of zero gives an empty bar instead of a division by zero, and the clamp keeps
        // the fill inside its track when the loss exceeds the maximum.
        const float x = maxHealth > 0 ? std::clamp(current / maxHealth, 0.0f, 1.0f) : 0.0f;
        n.SetLocalScale({x, n.LocalScale().y, 1});
    }
    UpdateStatText(healthMaxValue.Get(), std::trunc(maxHealth));
    // Besides the death event, this closes the panel when a dead character is shown or refreshed.
    // Callers must not count on a shown character afterwards.
    if (c->isDeath()) PopupHide(0);
}

// ---- buttons ------------------------------------------------------------------------------------

bool CharDetailPopup::LevelUpActive() const {
    const auto* b = levelUpButton.Get();
    return b && b->Interactive();
}

bool CharDetailPopup::ResetActive() const {
    const auto* b = resetButton.Get();
    return b && b->Interactive();
}

void CharDetailPopup::ActiveLevelUpButton(bool isActive) {
    Engine::Ui::Button* b = levelUpButton.Get();
    // Nothing happens when the state is unchanged, so the price changes colour only together with
    // the button. Setting the button's state elsewhere would leave the colour behind.
    if (!b || b->Interactive() == isActive) return;
    b->SetInteractive(isActive);
    if (Engine::Ui::Text* t = levelCostValue.Get()) t->SetColor(isActive ? TextColor : DisabledTextColor);
}

void CharDetailPopup::ActiveResetButton(bool isActive) {
    Engine::Ui::Button* b = resetButton.Get();
    if (b && b->Interactive() != isActive) b->SetInteractive(isActive);
}

// An enemy can be neither levelled nor reset. A character of the ally side can be reset at any
// level, even with nothing spent. Another type throws, so a new type needs a case here before it
// can be shown.
void CharDetailPopup::UpdateButtonState() {
    Character* c = ShowingCharacter();
    if (!c) return;
    switch (c->characterType()) {
        case CharacterType::Enemy:
            ActiveLevelUpButton(false);
            ActiveResetButton(false);
            break;
        case CharacterType::Ally: {
            // A character of the ally side without the ally's price has nothing to buy.
            const Ally* ally = AsAlly(c);
            // The null test must stay first, as the price is read from ally at the end. The price
            // may use up the whole stock: at a price of 30, 29 points disable the button and 30
            // enable it.
            ActiveLevelUpButton(ally && c->stats->Level() < Commons::Tools::Const::CharMaxLevel && !c->isDeath() &&
                                Counter::ExpCounterPopup::Count() >= ally->GetUpgradeCost());
            ActiveResetButton(true);
            break;
        }
        default: throw std::out_of_range("characterType");
    }
}

// Repeats the conditions of UpdateButtonState instead of relying on the button's state, which may
// be older than the character's. With a cap of 10, level 9 may still rise and level 10 returns.
void CharDetailPopup::OnLevelUpButtonClick() {
    Character* c = ShowingCharacter();
    Ally* ally = AsAlly(c);
    if (!ally || ally->isDeath() || ally->stats->Level() > Commons::Tools::Const::CharMaxLevel - 1) return;
    // Read once, before the level changes: the amount checked, the amount paid and the amount
    // added to levelUpCost must be the same even if the next level has another price.
    const int cost = ally->GetUpgradeCost();
    if (Counter::ExpCounterPopup::Count() < cost) return;
    Counter::ExpCounterPopup* counter = Counter::ExpCounterPopup::Instance();
    // Without a counter nothing can be paid, so this returns before the level rises.
    if (!counter) {
        Log::Warning("CharDetailPopup: 没有经验计数器，无法升级 {}", ally->GetNode().Name());
        return;
    }
    counter->AddExp(-cost);
    // The counter's change notice may have closed or switched the popup: pay and level the same ally.
    ally->stats->LevelUp();
    // Adds up what has been spent on this character since its last reset; OnResetButtonClick works
    // out the refund from it.
    ally->stats->levelUpCost += cost;
    UpdateBaseStatsInfo();
    UpdateButtonState();
}

// The level goes back first, then the refund is paid, then the equipment comes off, and the panel
// is redrawn from the result. If the experience notice closes the panel on the way, the three
// updates at the end return without effect.
void CharDetailPopup::OnResetButtonClick() {
    Character* c = ShowingCharacter();
    if (!c || !c->stats) return;
    c->stats->ResetLevel();
    // 70 % in whole numbers, truncated toward zero: integer arithmetic, so 10 never refunds 6.
    const int refund = c->stats->levelUpCost * 7 / 10;
    // Cleared before the refund is paid, so a handler of the experience notice finds nothing left
    // to refund, and a second click gives 0.
    c->stats->levelUpCost = 0;
    // A missing counter loses the refund but does not stop the reset.
    if (Counter::ExpCounterPopup* counter = Counter::ExpCounterPopup::Instance()) counter->AddExp(refund);
    else Log::Warning("CharDetailPopup: 没有经验计数器，{} 点返还经验无处记入", refund);
    if (c->equipManager) c->equipManager->RemoveAllEquip();
    // The places are read from the equipment list, so this has to follow RemoveAllEquip. False
    // avoids writing the stats twice, as the next line does it.
    UpdateEquipInfo(false);
    UpdateBaseStatsInfo();
    UpdateButtonState();
}

// The change itself is not used: only the new total decides whether the level price can be paid.
// OnSelectCharacter's show path sets the buttons afresh, so changes while hidden can be skipped.
void CharDetailPopup::OnExpCountChanged(int) {
    if (!ShowingCharacter() || !isShowing()) return;
    Log::Info("当前经验值：{}", Counter::ExpCounterPopup::Count());
    UpdateButtonState();
}

// ---- layout -------------------------------------------------------------------------------------

namespace {

using namespace Engine;
using namespace Engine::Ui;
using Components::UiElements;

// The layout below is measured from each parent's top-left corner, y growing downwards.
constexpr auto At = &UiElements::At;
constexpr Color kInk = UiElements::Ink;
constexpr Vec2 kPanelSize{1040, 640};

// The popup's texts read from the left unless told otherwise.
Text* Label(Node* parent, const std::string& text, float size, Color color, TextAlignH h = TextAlignH::Left) {
    return UiElements::Label(parent, "Text", text, size, color, h);
}

// The popup's buttons are made here so that each one also gets the SoundButton component.
Button* MakeButton(Node* parent, const std::string& name, Vec2 topLeft, Vec2 size, const char* sprite) {
    Button* b = UiElements::ButtonOn(*At(parent, name, topLeft, size), sprite);
    Commons::CustomComponent::SoundButton::AddTo(b->GetNode());
    return b;
}

}  // namespace

CharDetailPopup* CharDetailPopup::Build(Engine::Node& canvas) {
    Node* root = canvas.CreateChild("CharDetailPopup");
    Rectangle* rr = root->Add<Rectangle>();
    // Both anchors are the middle of the canvas, so the positions set below are offsets from its
    // centre.
    rr->SetAnchors({.5f, .5f}, {.5f, .5f});
    rr->SetSize(kPanelSize);
    root->Add<Group>();
    CharDetailPopup* popup = root->Add<CharDetailPopup>();
    popup->showStartSound = Commons::Sounds::SoundGroupLibrary::Shipped("UI_pop_in");
    popup->hideSound = Commons::Sounds::SoundGroupLibrary::Shipped("UI_pop_out");
    // Left of the middle, so the inventory on the right stays beside it for dragging pieces over.
    popup->posDisplay = {-206, -20};
    // Only y differs from the shown position, by 1280, twice the panel's height, so the panel
    // moves straight up and down.
    popup->posHidden = {-206, -1300};

    Node* paper = UiElements::Panel(root, kPanelSize);

    // Left: name, portrait, level, health.
    popup->characterNameText = Label(&At(paper, "Name", {40, 26}, {340, 60})->GetNode(), "", 44, kInk);
    Rectangle* portraitBack = At(paper, "PortraitBack", {40, 92}, {340, 320});
    Image* back = UiElements::SlicedOn(portraitBack->GetNode(), "ui_chip", UiElements::ChipBorder);
    back->SetColor({0.80f, 0.90f, 0.96f, 1});
    back->SetPointerTarget(false);
    Rectangle* portrait = At(&portraitBack->GetNode(), "Portrait", {20, 14}, {300, 292});
    auto* skeleton = portrait->GetNode().Add<SkeletonImage>();
    skeleton->SetPointerTarget(false);
    popup->characterSkeleton = skeleton;
    Rectangle* pictureRect = At(&portraitBack->GetNode(), "Picture", {65, 11}, {210, 270});
    Image* picture = pictureRect->GetNode().Add<Image>();
    picture->SetPointerTarget(false);
    // Starts disabled because it lies over the same backing as the animated portrait;
    // UpdateCharCreation enables it for a character that has a sprite but no skeleton data.
    picture->SetEnabled(false);
    popup->characterPicture = picture;

    Rectangle* levelRow = At(paper, "Level", {40, 424}, {340, 56});
    Label(&At(&levelRow->GetNode(), "Caption", {0, 0}, {120, 56})->GetNode(), "等级", 34, kInk);
    popup->levelText = Label(&At(&levelRow->GetNode(), "Value", {100, 0}, {120, 56})->GetNode(), "1", 40, kInk);

    Rectangle* barBack = At(paper, "HealthBarBack", {40, 488}, {340, 44});
    UiElements::SlicedOn(barBack->GetNode(), "ui_track", {15, 15, 15, 15})->SetPointerTarget(false);
    // As long as its track, so a horizontal scale of 1 in UpdateCurCharHealthInfo means full
    // health.
    Rectangle* fill = UiElements::Box(&barBack->GetNode(), "Fill", {0, 0}, {340, 44}, {0, .5f});
    Image* fillImage = UiElements::SlicedOn(fill->GetNode(), "ui_health_fill", {15, 15, 15, 15});
    fillImage->SetPointerTarget(false);
    popup->healthBar = fill;
    Text* hp = Label(&barBack->GetNode(), "0/0", 30, Color::White(), TextAlignH::Center);
    hp->SetOutline(kInk, 2.5f);
    popup->healthBarText = hp;

    Rectangle* tip = At(paper, "Tip", {40, 548}, {960, 60});
    popup->tipText = Label(&tip->GetNode(), "", 30, UiElements::Red);

    // Right: the stats, two to a row.
    struct Stat {
        const char* label;
        Engine::Ref<Text> CharDetailPopup::*field;
    };
    const Stat stats[] = {{"攻击力", &CharDetailPopup::attackValue},      {"防御力", &CharDetailPopup::defenseValue},
                          {"生命值", &CharDetailPopup::healthMaxValue},   {"攻击速度", &CharDetailPopup::attackSpeedValue},
                          {"攻击范围", &CharDetailPopup::attackRangeValue}, {"暴击率", &CharDetailPopup::critRateValue},
                          {"暴击倍率", &CharDetailPopup::critMultValue}};
    for (int i = 0; i < 7; ++i) {
        // The remainder picks the column and the quotient the row: entry 5 goes to x = 710, y =
        // 164, and entry 6 stands alone in the fourth row at y = 226, ending at 280, just above
        // the equipment caption at 290.
        const float x = 420 + (i % 2) * 290, y = 40 + (i / 2) * 62;
        Rectangle* row = At(paper, std::string("Stat_") + stats[i].label, {x, y}, {270, 54});
        Image* chip = UiElements::SlicedOn(row->GetNode(), "ui_row", {20, 20, 20, 20});
        chip->SetPointerTarget(false);
        Label(&At(&row->GetNode(), "Caption", {16, 0}, {150, 54})->GetNode(), stats[i].label, 28, kInk);
        // Each entry names the member that keeps its value text, so label and target stay paired.
        // A stat added to the table also needs the loop's count raised.
        popup->*(stats[i].field) =
            Label(&At(&row->GetNode(), "Value", {130, 0}, {124, 54})->GetNode(), "0", 30, kInk, TextAlignH::Right);
    }

    // The three equipment places.
    Label(&At(paper, "EquipCaption", {420, 290}, {300, 44})->GetNode(), "装备", 32, kInk);
    // Places start at x = 420, 550 and 680, 18 apart. The index is also the position in the worn
    // list that UpdateEquipInfo shows there, and the count must match the size of equipSlots.
    for (int i = 0; i < 3; ++i) {
        Rectangle* r = At(paper, "EquipSlot (" + std::to_string(i) + ")", {420 + i * 130.0f, 338}, {112, 112});
        Image* slotBack = UiElements::SlicedOn(r->GetNode(), "ui_chip", UiElements::ChipBorder);
        slotBack->SetColor({0.86f, 0.78f, 0.62f, 1});
        auto* slot = r->GetNode().Add<Components::EquipSlot>();
        // Reaches 6 beyond the place on every side, so it shows as a frame. It starts fully
        // transparent and must not block the pointer, since it covers the whole place.
        Rectangle* hl = At(&r->GetNode(), "Highlight", {-6, -6}, {124, 124});
        UiElements::SlicedOn(hl->GetNode(), "ui_chip_on", UiElements::ChipBorder)->SetPointerTarget(false);
        auto* group = hl->GetNode().Add<Group>();
        group->SetAlpha(0);
        group->SetBlocksPointer(false);
        slot->highlightGroup = group;
        Rectangle* content = At(&r->GetNode(), "Content", {8, 8}, {96, 96});
        slot->content = &content->GetNode();
        popup->equipSlots[i] = slot;
    }
    Node* holder = paper->CreateChild("UnnecessaryEquips");
    holder->Add<Rectangle>()->SetSize({0, 0});
    // Inactive, so that pieces moved here from the places are kept but not seen.
    holder->Activate(false);
    popup->unnecessaryEquipsContainer = holder;

    // Level-up with its price, and reset.
    Button* up = MakeButton(paper, "LevelUpButton", {420, 466}, {300, 96}, "ui_button_blue");
    Label(&At(&up->GetNode(), "Caption", {24, 0}, {120, 96})->GetNode(), "升级", 38, Color::White())
        ->SetOutline(kInk, 2.5f);
    Rectangle* icon = At(&up->GetNode(), "ExpIcon", {140, 22}, {52, 52});
    icon->GetNode().Add<Image>()->SetSprite("icon_exp");
    // The icon lies on the button and is no pointer target, so a click on it goes to the button.
    icon->GetNode().Find<Image>()->SetPointerTarget(false);
    Text* cost = Label(&At(&up->GetNode(), "Cost", {196, 0}, {90, 96})->GetNode(), "0", 36, TextColor);
    cost->SetOutline(kInk, 2.5f);
    popup->levelCostValue = cost;
    popup->levelUpButton = up;

    Button* reset = MakeButton(paper, "ResetButton", {740, 466}, {260, 96}, "ui_button_gold");
    Label(&reset->GetNode(), "重置", 38, kInk, TextAlignH::Center);
    popup->resetButton = reset;

    // Placed over the corner: it starts at x = 978 and is 88 wide, so it sticks out 26 past the
    // right edge and 30 above the top.
    Button* close = MakeButton(paper, "CloseButton", {kPanelSize.x - 62, -30}, {88, 88}, "ui_disc");
    Label(&close->GetNode(), "×", 52, kInk, TextAlignH::Center);
    popup->closeButton = close;

    // Comes last, after the hidden position and the contents are set; the popup then waits out of
    // view for PopupShow.
    popup->ParkHidden();
    return popup;
}

}  // namespace UI::Popups
