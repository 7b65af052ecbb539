/*
 * Turns a gained buff card into lasting effects for one side and keeps the panel that lists the
 * cards held. AddBuffCard checks the card, stores its effects and modifiers in the global buff
 * manager, applies them to the side's active characters, and then updates the widget, the count
 * and the top-bar button. The counts are read from a map of held cards keyed by card id. Build
 * lays out the panel, the detail popup and the button and sets the references that Start hooks up,
 * so it must finish before Start runs.
 */
#include "UI/Menu/BuffCardPopup.h"

#include <stdexcept>

#include "Characters/Common/Character.h"
#include "Characters/Controller/BuffController.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/PoolMember.h"
#include "Core/ToolKits/Extensions.h"
#include "Core/ToolKits/Log.h"
#include "Items/BuffCards/BuffCard.h"
#include "Items/BuffCards/BuffCardSO.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "Manager/GlobalBuffManager.h"
#include "UI/Components/PopupInstance.h"
#include "UI/Components/UiElements.h"
#include "UI/Counter/CounterBump.h"
#include "UI/Menu/BuffCardDetailPopup.h"
#include "ui/Button.h"
#include "ui/ClipRect.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Rectangle.h"
#include "ui/ScrollArea.h"
#include "ui/Text.h"

namespace UI::Menu {

using Characters::Common::Character;
using Characters::Common::CharacterType;
using Commons::Tools::PoolManager;
using Commons::Tools::PoolType;
using Core::ToolKits::Log;
using Items::BuffCards::BuffCard;
using Manager::GlobalBuffManager;

// ---- life ---------------------------------------------------------------------------------------

void BuffCardPopup::OnCreate() {
    DynamicUI::OnCreate();
    _isInstance = Components::PopupInstance::Claim(this, "BuffCardPopup", "增益卡面板");
}

void BuffCardPopup::Start() {
    HideAtOnce();
    // A popup that lost the claim in OnCreate hooks no events, so it does not answer the buttons
    // beside the real one.
    if (!_isInstance) return;
    OnHideStart.Add(this, [] { BuffCardPopup::OnHide(); });
    if (auto* b = closeButton.Get()) b->OnClick.Add(this, &BuffCardPopup::OnCloseButtonClick);
    if (auto* b = openButton.Get()) b->OnClick.Add(this, &BuffCardPopup::Toggle);
}

void BuffCardPopup::OnDestroying() {
    if (_isInstance) Engine::Instance<BuffCardPopup>::ClearIf(this);
    _isInstance = false;
}

// ---- the gain -----------------------------------------------------------------------------------

PoolType BuffCardPopup::GetPoolType(CharacterType characterType) {
    // Throws for a kind that has no pool here; AddBuffCard turns such cards away before they reach
    // this switch.
    switch (characterType) {
        case CharacterType::Ally: return PoolType::Ally;
        case CharacterType::Enemy: return PoolType::Enemy;
        default: throw std::out_of_range("characterType");
    }
}

void BuffCardPopup::AddBuffCard(BuffCard* buffCard) {
    if (!buffCard || !buffCard->data) {
        Log::Warning("BuffCardPopup: 没有可以获得的增益卡");
        return;
    }
    // Shares ownership of the card data, because the widget may be recycled just below and
    // buffCard is not read after that.
    const std::shared_ptr<const Items::BuffCards::BuffCardSO> d = buffCard->data;
    // The widget handed in only says which kind was gained; it goes back to its pool.
    if (buffCard != buffCardBoard.Get() && buffCard->GetNode().Find<Commons::Tools::PoolMember>())
        if (PoolManager* pools = PoolManager::Instance()) pools->Recycle(buffCard);
    // Checked before anything is stored: a card for neither side would otherwise leave its first
    // modifier or effect in the store and then fail, half gained.
    if (d->buffTarget != CharacterType::Ally && d->buffTarget != CharacterType::Enemy) {
        Log::Error("BuffCardPopup: 增益卡 {} 的目标阵营无效，未获得", d->buffCardId);
        return;
    }
    // Both Add functions return silently when the manager is missing, so without this check the
    // card would be counted and shown but do nothing.
    if (!GlobalBuffManager::Instance()) {
        Log::Error("BuffCardPopup: 没有全局增益管理器，增益卡 {} 未获得", d->buffCardId);
        return;
    }

    for (const auto& effect : d->effects) AddGlobalSkillEffect(d->buffTarget, effect);
    for (const auto& modifier : d->modifiers) AddGlobalModifier(d->buffTarget, modifier);

    // A card id has one entry and at most one widget; a repeat raises the number on it instead of
    // adding a second widget.
    auto it = _buffCardsList.find(d->buffCardId);
    if (it != _buffCardsList.end()) {
        it->second.Count += 1;
        if (BuffCard* widget = it->second.BuffCard.Get()) widget->SetCount(it->second.Count);
    } else {
        // The entry is stored even when no widget can be made, so the card still counts. Later
        // copies find that entry and do not try to make the widget again.
        BuffCardInfo info;
        Engine::Node* parent = content.Get();
        const BuffCard* board = buffCardBoard.Get();
        if (parent && board) {
            Engine::Handle<Engine::Node> made = Engine::Clone(board->GetNode(), parent);
            if (Engine::Node* node = made.Get()) {
                // The clone is switched on here, so the template itself can stay inactive.
                node->Activate(true);
                if (BuffCard* widget = node->Find<BuffCard>()) {
                    widget->Initialize(d);
                    info.BuffCard = widget;
                }
            }
        } else {
            Log::Warning("BuffCardPopup: 没有卡片模板或容器，增益卡 {} 不显示", d->buffCardId);
        }
        _buffCardsList.emplace(d->buffCardId, info);
    }

    // Read after the map has changed, so the log line and the held count both include this card.
    Log::Info("BuffCardPopup: 获得增益卡 {} ({})，共 {} 张", d->buffCardId, d->buffCardName, CountOf(d->buffCardId));
    if (Engine::Ui::Text* t = heldCountText.Get()) t->SetText(std::to_string(TotalCount()));
    // The button comes in with the first card and bumps with every later one, as the counters do.
    if (Core::UI::DynamicUI* panel = openButtonPanel.Get()) {
        if (!panel->isShowing() || panel->IsHiding()) panel->PopupShow(0);
        else UI::Counter::CounterBump::Punch(panel->GetNode(), _buttonBump);
    }
}

void BuffCardPopup::AddGlobalModifier(CharacterType characterType, const Characters::Common::StatsModifierPtr& modifier) {
    GlobalBuffManager* store = GlobalBuffManager::Instance();
    if (!store || !modifier) return;
    // Stored before the pool lookup: without a pool manager the modifier is still kept, though no
    // active character receives it now.
    store->GlobalModifiers[characterType].push_back(modifier);
    PoolManager* pools = PoolManager::Instance();
    if (!pools) return;
    // _characters is a member list that AddGlobalSkillEffect fills as well, so its contents mean
    // nothing between calls.
    pools->GetAllActive<Character>(GetPoolType(characterType), _characters);
    for (Character* c : _characters)
        if (c && c->stats) c->stats->MergeModifiers(modifier);
}

void BuffCardPopup::AddGlobalSkillEffect(CharacterType characterType,
                                         const std::shared_ptr<const Items::SkillEffects::ProjectileEffect>& effect) {
    GlobalBuffManager* store = GlobalBuffManager::Instance();
    if (!store || !effect) return;
    // A repeated card powers up the side's one instance, for every character of the side at once.
    if (GlobalBuffManager::SkillEffectPtr existing = store->FindSkillEffect(characterType, effect->effectId)) {
        existing->PowerUpEffect();
        return;
    }
    // The card's own effect is const and stays unchanged; the clone is what gets powered up. The
    // first card with an effectId puts one clone in the store and hands that same pointer to the
    // active characters. A second card powers up that clone once and returns above, without adding
    // it to anyone again.
    GlobalBuffManager::SkillEffectPtr copy = effect->Clone();
    store->GlobalSkillEffects[characterType].push_back(copy);
    PoolManager* pools = PoolManager::Instance();
    if (!pools) return;
    pools->GetAllActive<Character>(GetPoolType(characterType), _characters);
    for (Character* c : _characters)
        if (c && c->buff) c->buff->AddSkillEffect(copy, false);
}

int BuffCardPopup::CountOf(const std::string& buffCardId) const {
    auto it = _buffCardsList.find(buffCardId);
    // An id that was never gained gives 0 and adds no entry.
    return it == _buffCardsList.end() ? 0 : it->second.Count;
}

int BuffCardPopup::TotalCount() const {
    // Counts copies, not kinds: three of one card and two of another give 5.
    int total = 0;
    for (const auto& [id, info] : _buffCardsList) total += info.Count;
    return total;
}

// ---- showing ------------------------------------------------------------------------------------

void BuffCardPopup::OnHide() {
    // Runs from the OnHideStart hook, not from Toggle, so a hide begun elsewhere drops the
    // selection too.
    BuffCard::ClearSelected();
    if (BuffCardDetailPopup* detail = BuffCardDetailPopup::Instance())
        if (detail->isShowing() && !detail->IsHiding()) detail->PopupHide(0);
}

void BuffCardPopup::Toggle() {
    // A panel on its way out counts as closed, so a press during the hide brings it back.
    if (isShowing() && !IsHiding()) PopupHide(0);
    else PopupShow(0);
}

// ---- layout -------------------------------------------------------------------------------------

namespace {

using namespace Engine;
using namespace Engine::Ui;

using Components::UiElements;

// The layout below is measured from each parent's top-left corner, y growing downwards.
constexpr auto At = &UiElements::At;
constexpr Color kInk = UiElements::Ink;
constexpr Vec2 kPanelSize{860, 680};
// This size sets kDetailAt.y to -10 + (680 - 470) / 2 = 95, which puts both tops at 330: 95 + 235
// and -10 + 340. Sideways, the popup ends at -250 + 430 = 180 and the detail starts at 480 - 280 =
// 200, a gap of 20.
constexpr Vec2 kDetailSize{560, 470};
// Beside the popup, its top level with the popup's top.
constexpr Vec2 kDetailAt{480, -10 + (kPanelSize.y - kDetailSize.y) * 0.5f};
constexpr int kColumns = 4;
constexpr float kSpacing = 22;

// The popup's texts read from the left unless told otherwise.
Text* Label(Node* parent, const std::string& text, float size, Color color, TextAlignH h = TextAlignH::Left) {
    return UiElements::Label(parent, "Text", text, size, color, h);
}

template <class T>
T* PopupRoot(Node& canvas, const std::string& name, Vec2 size, Vec2 shown, Vec2 hidden) {
    Node* root = canvas.CreateChild(name);
    Rectangle* r = root->Add<Rectangle>();
    // Anchored to the canvas centre, so the shown and hidden positions are offsets from there.
    r->SetAnchors({.5f, .5f}, {.5f, .5f});
    r->SetSize(size);
    root->Add<Group>();
    T* popup = root->Add<T>();
    popup->posDisplay = shown;
    popup->posHidden = hidden;
    // After the component's creation, which parked the panel at the default place: a fading
    // panel stays where it is put, so it is put where it shows.
    r->SetAnchoredPosition(hidden);
    return popup;
}

}  // namespace

BuffCardPopup* BuffCardPopup::Build(Engine::Node& canvas) {
    BuffCardPopup* popup = PopupRoot<BuffCardPopup>(canvas, "BuffCardPopup", kPanelSize, {-250, -10}, {-250, -1300});
    popup->closesOnEscape = true;
    Node* paper = UiElements::Panel(&popup->GetNode(), kPanelSize);
    Label(&At(paper, "Title", {40, 22}, {400, 64})->GetNode(), "增益卡", 46, kInk);
    Label(&At(paper, "Hint", {230, 28}, {500, 56})->GetNode(), "点击卡牌查看说明", 28, {0.42f, 0.30f, 0.22f, 1});

    // The widgets, four to a row, scrolling when a battle gathers more kinds than fit.
    Rectangle* view = At(paper, "Viewport", {30, 100}, {kPanelSize.x - 60, kPanelSize.y - 130});
    Image* back = UiElements::SlicedOn(view->GetNode(), "ui_chip", UiElements::ChipBorder);
    back->SetColor({0.86f, 0.78f, 0.62f, 1});
    // Insets of 4 on each side cut the 800 by 550 viewport to a visible 792 by 542, inside the
    // chip's edge.
    view->GetNode().Add<ClipRect>()->SetInsets({4, 4, 4, 4});
    ScrollArea* area = view->GetNode().Add<ScrollArea>();
    area->SetAxes(false, true);
    Rectangle* contentRect = UiElements::ScrollContent(*area);
    auto* grid = contentRect->GetNode().Add<GridLayout>();
    grid->SetCellSize({BuffCard::Width, BuffCard::Height});
    grid->SetSpacing({kSpacing, kSpacing});
    grid->SetColumns(kColumns);
    // Four cards and the three gaps between them, 66 in all for the gaps.
    const float used = kColumns * BuffCard::Width + (kColumns - 1) * kSpacing;
    // Half of what the 800-wide viewport has left, which centres the rows. It stays at or above
    // zero while a card is no wider than (800 - 66) / 4 = 183.5; change the columns, spacing or
    // panel width with that in mind.
    const float side = (kPanelSize.x - 60 - used) * 0.5f;
    grid->SetPadding({.left = side, .right = side, .top = 24, .bottom = 24});
    popup->content = &contentRect->GetNode();
    // AddBuffCard clones this template under content, so both must be set before the first gain
    // for its widget to appear.
    popup->buffCardBoard = BuffCard::Template();

    Button* close = UiElements::ButtonOn(*At(paper, "CloseButton", {kPanelSize.x - 62, -30}, {88, 88}), "ui_disc");
    Label(&close->GetNode(), "×", 52, kInk, TextAlignH::Center);
    popup->closeButton = close;
    popup->ParkHidden();

    // The detail popup beside it: the tapped card's name and description.
    auto* detail = PopupRoot<BuffCardDetailPopup>(canvas, "BuffCardDetailPopup", kDetailSize, kDetailAt, kDetailAt);
    // The shown and hidden positions passed above are the same, so the fade alone brings this
    // popup in and out.
    detail->displayMode = Core::UI::DynamicUIType::Fade;
    detail->hideMode = Core::UI::DynamicUIType::Fade;
    detail->displayDuration = 0.2f;
    detail->hideDuration = 0.2f;
    Node* sheet = UiElements::Panel(&detail->GetNode(), kDetailSize);
    detail->effectName = Label(&At(sheet, "Name", {40, 30}, {kDetailSize.x - 80, 70})->GetNode(), "", 46, kInk);
    // The sheet stacks downwards: the name ends at 30 + 70 = 100, the rule runs from 108 to 114,
    // and the description from 136 to 436, leaving 34 of the 470 below it.
    Rectangle* rule = At(sheet, "Rule", {40, 108}, {kDetailSize.x - 80, 6});
    rule->GetNode().Add<Image>()->SetColor({0.55f, 0.43f, 0.39f, 0.6f});
    // The description wraps from the top, with open line spacing for the longer texts.
    Rectangle* description = At(sheet, "Description", {40, 136}, {kDetailSize.x - 80, kDetailSize.y - 170});
    detail->effectDescription = UiElements::Label(&description->GetNode(), "Text", "", 34, kInk, TextAlignH::Left,
                                                  TextAlignV::Top, true, 1.35f);
    detail->ParkHidden();

    // The button in the top bar, right of the counters: it comes in with the first card gained.
    Rectangle* br = At(&canvas, "BuffCardButton", {0, 0}, {150, 84});
    Node* buttonNode = &br->GetNode();
    // The group has to be on the node before the last lines of this method look it up to switch it
    // off.
    buttonNode->Add<Group>();
    auto* panel = buttonNode->Add<Core::UI::DynamicUI>();
    // Anchored y grows upwards, unlike the y given to At, so the button waits above the top edge
    // at 140 and comes down to -18.
    panel->posDisplay = {986, -18};
    panel->posHidden = {986, 140};
    Button* open = UiElements::ButtonOn(*br, "ui_chip");
    Rectangle* icon = At(buttonNode, "Icon", {10, 9}, {66, 66});
    Image* iconImage = icon->GetNode().Add<Image>();
    iconImage->SetSprite("icon_buffcards");
    // The icon lies over the button and must not take the pointer hits meant for it.
    iconImage->SetPointerTarget(false);
    // Starts at 0 and is rewritten only by AddBuffCard, so a new way to gain or lose cards must
    // refresh it too.
    popup->heldCountText = Label(&At(buttonNode, "Count", {76, 0}, {60, 84})->GetNode(), "0", 44, kInk, TextAlignH::Center);
    popup->openButton = open;
    // Button and panel share one node but serve different callers: Start hooks the button's click
    // to Toggle, while AddBuffCard shows or bumps the panel.
    popup->openButtonPanel = panel;
    panel->ParkHidden();
    Core::ToolKits::Extensions::SetCanvasActive(buttonNode->Find<Group>(), false);
    return popup;
}

}  // namespace UI::Menu
