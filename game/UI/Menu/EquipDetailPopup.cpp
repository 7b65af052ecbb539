/*
 * Shows one inventory piece on a card and offers a button that puts it on the character whose
 * details are open. Global events drive it: a click on a piece opens or closes the card, the start
 * of a drag closes it, and the character popup's coming and going switches the button. The piece
 * is held through a handle and looked up again when the button is pressed, so its state is judged
 * at that moment. Subscriptions are made in Start() and undone in OnDestroying(), for the claimed
 * instance alone.
 */
#include "UI/Menu/EquipDetailPopup.h"

#include "Characters/Common/Character.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/Log.h"
#include "Items/Equipments/EquipmentData.h"
#include "UI/Components/InventorySlot.h"
#include "UI/Components/PopupInstance.h"
#include "UI/Components/UiElements.h"
#include "UI/Popups/CharDetailPopup.h"
#include "render/Sprites.h"
#include "ui/Button.h"
#include "ui/DropShadow.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace UI::Menu {

using Characters::Common::EquipmentState;
using Commons::Tools::GlobalEvents;
using Core::ToolKits::Log;

EquipDetailPopup::Equipment* EquipDetailPopup::ReferencedEquipment() const { return _referencedEquipment.Get(); }

void EquipDetailPopup::OnCreate() {
    DynamicUI::OnCreate();
    // The result decides whether this object takes part at all: without the claim, Start() adds no
    // listeners and OnDestroying() leaves the instance slot untouched.
    _isInstance = Components::PopupInstance::Claim(this, "EquipDetailPopup", "装备详情");
}

void EquipDetailPopup::Start() {
    if (isShowing()) HideAtOnce();
    HideEquipButton();
    if (!_isInstance) return;
    if (auto* b = equipButton.Get()) b->OnClick.Add(this, &EquipDetailPopup::OnEquipButtonClicked);
    GlobalEvents::OnEquipBeginDrag.Add(this, &EquipDetailPopup::OnEquipBeginDrag);
    GlobalEvents::OnEquipClick.Add(this, &EquipDetailPopup::OnEquipClick);
    GlobalEvents::OnCharDetailPopupShowChanged.Add(this, &EquipDetailPopup::OnCharDetailPopupShowChanged);
    // Remembers that the global listeners were really added, since the object can be destroyed
    // before Start() or without having held the claim.
    _listening = true;
}

void EquipDetailPopup::OnDestroying() {
    if (_listening) {
        GlobalEvents::OnEquipBeginDrag.Remove(this, &EquipDetailPopup::OnEquipBeginDrag);
        GlobalEvents::OnEquipClick.Remove(this, &EquipDetailPopup::OnEquipClick);
        GlobalEvents::OnCharDetailPopupShowChanged.Remove(this, &EquipDetailPopup::OnCharDetailPopupShowChanged);
        _listening = false;
    }
    if (_isInstance) {
        Engine::Instance<EquipDetailPopup>::ClearIf(this);
        _isInstance = false;
    }
}

// A piece that is worn or in the hand is ignored altogether: clicking it neither opens the card
// nor closes one that is open.
void EquipDetailPopup::OnEquipClick(Equipment* equipment, bool isSelect) {
    if (!equipment || equipment->state != EquipmentState::InInventory) return;
    if (isSelect) PopupShow(equipment);
    else PopupHide(0);
}

// The piece does not matter: dragging one closes the card even when it shows another.
void EquipDetailPopup::OnEquipBeginDrag(Equipment*) { PopupHide(0); }

void EquipDetailPopup::PopupShow(Equipment* equipment) {
    // A piece without data leaves the card as it was, with any earlier piece still referenced.
    if (!equipment || !equipment->data) return;
    DynamicUI::PopupShow(0);
    _referencedEquipment = Engine::Handle<Equipment>(equipment);
    const auto& data = *equipment->data;
    if (Engine::Ui::Image* icon = equipIcon.Get()) {
        icon->SetSprite(data.sprite);
        // The size follows the sprite, from world units to interface units, and replaces the 96 by
        // 96 box given in Build(). Without a sprite the icon keeps its last size.
        if (const Engine::Sprite* s = icon->GetSprite())
            icon->GetNode().Find<Engine::Ui::Rectangle>()->SetSize(s->WorldSize() * Equipment::ReferencePixelsPerUnit);
    }
    if (Engine::Ui::Text* t = equipName.Get()) t->SetText(data.equipName);
    if (Engine::Ui::Text* t = statsDescription.Get()) t->SetText(data.GetStatsDesc());
    if (Engine::Ui::Text* t = equipDescription.Get()) t->SetText(data.equipDesc);
    // The button follows the character popup's state, also when this card opens after it.
    const UI::Popups::CharDetailPopup* details = UI::Popups::CharDetailPopup::Instance();
    // A character popup on its way out must not count as open, hence the IsHiding() test beside
    // isShowing().
    if (details && details->isShowing() && !details->IsHiding() && UI::Popups::CharDetailPopup::ShowingCharacter())
        ShowEquipButton();
    else HideEquipButton();
}

// The reference is dropped at once, not when the fade ends, so a press on the button after this
// finds no piece and does nothing. The slot selection goes too, whichever path led here.
void EquipDetailPopup::PopupHide(float duration) {
    DynamicUI::PopupHide(duration);
    Components::InventorySlot::ClearSelectedSlot();
    _referencedEquipment.Reset();
}

void EquipDetailPopup::ShowEquipButton() {
    if (Engine::Ui::Button* b = equipButton.Get()) {
        b->GetNode().SetLocalScale({1, 1, 1});
        b->SetInteractive(true);
    }
}

// The node stays active; a zero scale takes it out of sight and the interactive flag stops
// presses. IsEquipButtonShown() reads both, so change the two together.
void EquipDetailPopup::HideEquipButton() {
    if (Engine::Ui::Button* b = equipButton.Get()) {
        b->GetNode().SetLocalScale({0, 0, 1});
        b->SetInteractive(false);
    }
}

bool EquipDetailPopup::IsEquipButtonShown() const {
    const Engine::Ui::Button* b = equipButton.Get();
    return b && b->Interactive() && b->GetNode().LocalScale().x > 0;
}

// Runs whether or not the card is open; PopupShow() works the button's state out afresh each time.
void EquipDetailPopup::OnCharDetailPopupShowChanged(bool isShow) {
    if (isShow) ShowEquipButton();
    else HideEquipButton();
}

void EquipDetailPopup::OnEquipButtonClicked() {
    Equipment* piece = _referencedEquipment.Get();
    Characters::Common::Character* shown = UI::Popups::CharDetailPopup::ShowingCharacter();
    // Only a piece still lying in the inventory, and only onto a character still shown.
    if (!piece || piece->isInFlight || piece->state != EquipmentState::InInventory || !shown || !shown->equipManager)
        return;
    // A refused piece stays in the inventory and the card stays open on it; nothing is announced.
    if (!shown->equipManager->AddEquip(*piece)) return;
    // Announced only after the character has taken the piece: InventoryPopup answers by dropping
    // it from its list and closing the gap.
    GlobalEvents::NotifyOnEquipAddedToCharacter(piece);
    PopupHide(0);
}

// ---- layout -------------------------------------------------------------------------------------

namespace {

using namespace Engine;
using namespace Engine::Ui;
using Components::UiElements;

// The layout below is measured from each parent's top-left corner, y growing downwards.
constexpr auto At = &UiElements::At;
constexpr Color kInk = UiElements::Ink;
constexpr Color kGreen{0.2f, 0.49f, 0.2f, 1};
// The parts below are fitted to this size: the button ends at 380 + 152 = 532 of 554 across and
// 214 + 92 = 306 of 330 down, and the description ends at 28 + 330 = 358, short of the button's
// left edge at 380.
constexpr Vec2 kPanelSize{554, 330};

}  // namespace

EquipDetailPopup* EquipDetailPopup::Build(Engine::Node& canvas) {
    Rectangle* rr = UiElements::Box(&canvas, "EquipDetailPopup", {0, 0}, kPanelSize, {1, 1});
    Node* root = &rr->GetNode();
    root->Add<Group>();
    EquipDetailPopup* popup = root->Add<EquipDetailPopup>();
    popup->displayMode = Core::UI::DynamicUIType::Fade;
    popup->hideMode = Core::UI::DynamicUIType::Fade;
    // Under the inventory, on the right edge; it fades in place.
    popup->posDisplay = {-24, -636};
    popup->posHidden = {-24, -636};
    rr->SetAnchoredPosition(popup->posDisplay);
    popup->displayDuration = 0.15f;
    popup->hideDuration = 0.15f;

    Rectangle* frame = At(root, "Frame", {0, 0}, kPanelSize);
    UiElements::SlicedOn(frame->GetNode(), "ui_panel_paper", UiElements::PanelBorder);
    frame->GetNode().Add<DropShadow>()->SetOffset({0, -8});
    Node* paper = &frame->GetNode();

    Rectangle* iconBack = At(paper, "IconBack", {28, 28}, {150, 150});
    Image* back = UiElements::SlicedOn(iconBack->GetNode(), "ui_chip", UiElements::ChipBorder);
    back->SetColor({0.86f, 0.78f, 0.62f, 1});
    back->SetPointerTarget(false);
    Image* icon = UiElements::Box(&iconBack->GetNode(), "Icon", {0, 0}, {96, 96})->GetNode().Add<Image>();
    icon->SetPointerTarget(false);
    popup->equipIcon = icon;

    // The name on one line; the stats and the description wrap from the top of their boxes, their
    // lines as close as the font sets them.
    using H = TextAlignH;
    using V = TextAlignV;
    popup->equipName = UiElements::Label(&At(paper, "Name", {200, 24}, {330, 56})->GetNode(), "Text", "",
                                         40, kInk, H::Left);
    popup->statsDescription = UiElements::Label(&At(paper, "Stats", {200, 84}, {330, 100})->GetNode(),
                                                "Text", "", 30, kGreen, H::Left, V::Top, true, 1.0f);
    popup->equipDescription = UiElements::Label(&At(paper, "Description", {28, 196}, {330, 110})->GetNode(),
                                                "Text", "", 28, kInk, H::Left, V::Top, true, 1.0f);

    Button* button = UiElements::ButtonOn(*At(paper, "EquipButton", {380, 214}, {152, 92}), "ui_button_gold");
    UiElements::Label(&button->GetNode(), "Text", "装备", 38, kInk);
    popup->equipButton = button;

    // Comes last, so the card is parked with its positions, modes and children already set.
    popup->ParkHidden();
    return popup;
}

}  // namespace UI::Menu
