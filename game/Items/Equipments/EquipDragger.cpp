/*
 * Lets the player click a piece of equipment or drag it from its inventory slot onto a character.
 * Pointer events arrive in OnPointer; a drag moves the piece to a top layer, tracks the ally or
 * equipment place under the pointer, and ends by equipping the piece or returning it. The piece's
 * state and the _dragging list together tell whether a drag is live, and both are checked before
 * each drag step. The list also lets other code ask which slot a dragged piece came from. Targets
 * and origin are held as handles, so they can vanish during a drag.
 */
#include "Items/Equipments/EquipDragger.h"

#include <algorithm>

#include "Characters/Common/Ally.h"
#include "Characters/Common/Character.h"
#include "Characters/Common/CharacterHelper.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/EffectsController.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/Log.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Manager/GameManager.h"
#include "UI/Components/EquipSlot.h"
#include "UI/Components/InventorySlot.h"
#include "UI/Menu/InventoryPopup.h"
#include "UI/Popups/CharDetailPopup.h"
#include "ui/Canvas.h"
#include "ui/Rectangle.h"

namespace Items::Equipments {

using Characters::Common::Character;
using Characters::Common::Equipment;
using Characters::Common::EquipmentState;
using Commons::Tools::GlobalEvents;
using UI::Components::EquipSlot;
using UI::Components::InventorySlot;
using UI::Popups::CharDetailPopup;

namespace {

// Hit buffer shared by the two helpers below, to avoid allocating on each pointer move. Every
// HitAll call refills it, so no hit may be kept past the next call.
std::vector<Engine::Ui::Hit> g_hits;

// The empty or full equipment place of the shown detail popup under the screen point, or none.
EquipSlot* EquipSlotAt(Engine::Vec2 screen) {
    Engine::Ui::Pointer::HitAll(screen, g_hits);
    for (const Engine::Ui::Hit& hit : g_hits) {
        if (!hit.node) continue;
        EquipSlot* slot = hit.node->FindAbove<EquipSlot>();
        if (!slot) continue;
        // Places of a popup that is closed or flying out are skipped and the search goes on to the
        // hits behind. A place that belongs to no detail popup is accepted.
        const CharDetailPopup* popup = slot->GetNode().FindAbove<CharDetailPopup>();
        if (popup && (!popup->isShowing() || popup->IsHiding())) continue;
        return slot;
    }
    return nullptr;
}

// The nearest hit under the screen point, the dragged piece aside, is an interface graphic.
bool OverInterface(Engine::Vec2 screen, const Engine::Node& piece) {
    Engine::Ui::Pointer::HitAll(screen, g_hits);
    for (const Engine::Ui::Hit& hit : g_hits) {
        if (!hit.node) continue;
        bool inPiece = false;
        // Climbs from the hit node to the root, because the hit may be a child of the dragged
        // piece. Without this the piece under the pointer would always count as the interface.
        for (const Engine::Node* n = hit.node; n && !inPiece; n = n->Parent()) inPiece = n == &piece;
        if (inPiece) continue;
        // The first hit outside the piece decides; whatever lies behind it does not matter.
        return hit.fromInterface;
    }
    return false;
}

// The layer a dragged piece is drawn on: the battle's top canvas, else the canvas it is on.
Engine::Node* DragLayer(const Engine::Node& piece) {
    if (Manager::GameManager* game = Manager::GameManager::Instance())
        if (Engine::Ui::Canvas* top = game->topUICanvas.Get()) return &top->GetNode();
    const Engine::Node* root = &piece;
    while (root->Parent()) root = root->Parent();
    // Without a top canvas the root of the piece's own tree is used, but only if it carries a
    // canvas. Otherwise the result is null and OnBeginDrag refuses the drag.
    return root->Find<Engine::Ui::Canvas>() ? const_cast<Engine::Node*>(root) : nullptr;
}

// Puts an interface element with its centre under the screen point.
void PlaceAtScreenPoint(Engine::Node& node, Engine::Vec2 screen) {
    Engine::Node* parent = node.Parent();
    if (!parent) return;
    const Engine::Vec3 world = Core::ToolKits::PositionConvert2D::ScreenPointToUIPoint(screen);
    const Engine::Vec2 local = parent->WorldToLocal(world).xy();
    if (Engine::Ui::Rectangle* rect = node.Find<Engine::Ui::Rectangle>()) {
        // Applied first so that the local position read next matches the current anchors, and
        // again afterwards so the move takes effect at once.
        rect->Apply();
        // Moves the anchored position by the distance still missing, which works for any anchors.
        // With the anchored x at 10, the local x at 110 and the target at 130, the new anchored x
        // is 10 + (130 - 110) = 30.
        rect->SetAnchoredPosition(rect->AnchoredPosition() + (local - node.LocalPosition().xy()));
        rect->Apply();
        return;
    }
    node.SetLocalPosition({local.x, local.y, 0});
}

}  // namespace

// The piece is this node or one above it, looked up once and kept as a handle; the methods below
// cope with it being gone.
void EquipDragger::OnCreate() { _equipment = Engine::Handle<Equipment>(GetNode().FindAbove<Equipment>()); }

Equipment* EquipDragger::GetEquipment() const { return _equipment.Get(); }
Character* EquipDragger::HitCharacter() const { return _hitCharacter.Get(); }
EquipSlot* EquipDragger::HitEquipSlot() const { return _hitEquipSlot.Get(); }

bool EquipDragger::AcceptsPointer() const {
    const Equipment* piece = _equipment.Get();
    return piece && !piece->isInFlight;
}

bool EquipDragger::IsDragging() const {
    // Membership in the list is the test. The const_cast only serves to build a handle to compare
    // with.
    return std::find(_dragging.begin(), _dragging.end(), Engine::Handle<EquipDragger>(const_cast<EquipDragger*>(this))) !=
           _dragging.end();
}

void EquipDragger::OnPointer(const Engine::PointerEvent& e) {
    switch (e.kind) {
        case Engine::PointerKind::Click: OnClick(); break;
        case Engine::PointerKind::DragBegin: OnBeginDrag(e); break;
        case Engine::PointerKind::Drag: OnDrag(e); break;
        case Engine::PointerKind::DragEnd: OnEndDrag(e); break;
        default: break;
    }
}

// ---- click --------------------------------------------------------------------------------------

void EquipDragger::OnClick() {
    Equipment* piece = _equipment.Get();
    if (!piece || piece->isInFlight) return;
    switch (piece->state) {
        case EquipmentState::InCharacter: {
            // The detail popup may be flying out with no character any more.
            Character* shown = CharDetailPopup::ShowingCharacter();
            if (!shown || !shown->equipManager) return;
            shown->equipManager->RemoveEquip(piece->equipId());
            if (CharDetailPopup* popup = CharDetailPopup::Instance()) popup->UpdateEquipInfo(true);
            return;
        }
        case EquipmentState::InInventory: {
            const Engine::Node* parent = piece->GetNode().Parent();
            InventorySlot* slot = parent ? parent->Find<InventorySlot>() : nullptr;
            if (!slot) return;
            // Read before the selection is cleared, since clearing would change the answer.
            const bool wasSelected = slot->IsHighlightSlot();
            if (!wasSelected) {
                InventorySlot::ClearSelectedSlot();
                slot->SetHighlight(true);
            }
            // The flag tells listeners whether this click selected the piece: true on the first
            // click, false on a click on a slot already highlighted. In the second case the
            // highlight is not touched here.
            GlobalEvents::NotifyOnEquipClick(piece, !wasSelected);
            return;
        }
        default: return;
    }
}

// ---- drag ---------------------------------------------------------------------------------------

void EquipDragger::OnBeginDrag(const Engine::PointerEvent& e) {
    Equipment* piece = _equipment.Get();
    if (!piece || piece->isInFlight || piece->state != EquipmentState::InInventory || IsDragging()) return;
    const Engine::Node* parent = piece->GetNode().Parent();
    InventorySlot* slot = parent ? parent->Find<InventorySlot>() : nullptr;
    Engine::Node* layer = DragLayer(piece->GetNode());
    // Slot and layer are both checked before anything changes, so a refused drag leaves the piece
    // in its slot with its state intact.
    if (!slot || !layer) return;
    piece->state = EquipmentState::InHand;
    // The slot was found through the piece's parent, which is about to change, so it must be
    // remembered now for the way back.
    _originalParent = Engine::Handle<InventorySlot>(slot);
    _dragging.emplace_back(this);
    piece->GetNode().SetParent(layer, false);
    PlaceAtScreenPoint(piece->GetNode(), e.position);
    ClearTargets();
    // Sent last, when the piece is already InHand, listed as dragged and on its new layer, so
    // listeners see the finished change.
    GlobalEvents::NotifyOnEquipBeginDrag(piece);
}

void EquipDragger::OnDrag(const Engine::PointerEvent& e) {
    Equipment* piece = _equipment.Get();
    if (!piece || piece->state != EquipmentState::InHand || !IsDragging()) return;
    PlaceAtScreenPoint(piece->GetNode(), e.position);
    // Over a panel the piece is meant for the panel (an equipment place, or back to the inventory),
    // never for an ally hidden behind it.
    const bool overPanel = OverInterface(e.position, piece->GetNode());
    Characters::Common::Ally* ally = nullptr;
    if (!overPanel && Characters::Common::CharacterHelper::IsPointerOver(e.position, ally) && !ally->isDeath()) {
        SetHitCharacter(ally);
        return;
    }
    if (EquipSlot* slot = overPanel ? EquipSlotAt(e.position) : nullptr) {
        // Still over the same place: its highlight stays as it is, without flicker.
        if (slot == _hitEquipSlot.Get()) return;
        UnhighlightEquipmentCell(_hitEquipSlot);
        // Only an empty place becomes a target. Over a full one the previous target has just been
        // dropped and none is set.
        if (slot->IsEmpty()) {
            slot->SetHighlight(true);
            _hitEquipSlot = Engine::Handle<EquipSlot>(slot);
        }
        return;
    }
    // Neither an ally nor a place is under the pointer, so a release here sends the piece back.
    ClearTargets();
}

void EquipDragger::OnEndDrag(const Engine::PointerEvent&) {
    Equipment* piece = _equipment.Get();
    if (!piece || piece->state != EquipmentState::InHand || !IsDragging()) return;
    // A place of the detail popup means the character it shows, whatever ally was crossed.
    Character* target = _hitEquipSlot.Get() ? CharDetailPopup::ShowingCharacter() : _hitCharacter.Get();
    // The target was picked above because this resets both handles. The highlights go away whether
    // or not the piece is accepted.
    ClearTargets();
    // No target, a target without an equipment manager and a refused piece all fall through to the
    // return below.
    if (target && target->equipManager && target->equipManager->AddEquip(*piece)) {
        // Ended before the notification, so listeners no longer find the piece among the dragged
        // ones.
        EndDragging();
        GlobalEvents::NotifyOnEquipAddedToCharacter(piece);
        // Nobody took the element in (a scene without the detail popup): it is worn, out of sight.
        if (piece->state == EquipmentState::InHand) {
            piece->state = EquipmentState::InCharacter;
            piece->GetNode().Activate(false);
        }
        return;
    }
    // Must come before EndDragging, which forgets the original slot that ResetState needs.
    ResetState();
    EndDragging();
}

void EquipDragger::ResetState() {
    Equipment* piece = _equipment.Get();
    if (!piece) return;
    if (InventorySlot* origin = _originalParent.Get()) {
        piece->SetSate(EquipmentState::InInventory, &origin->GetNode());
        return;
    }
    // The slot is gone (its page was destroyed): the inventory finds the piece a place.
    piece->state = EquipmentState::InInventory;
    if (UI::Menu::InventoryPopup* inventory = UI::Menu::InventoryPopup::Instance()) {
        // The piece must leave the drag list before the inventory is rearranged, or it would still
        // count as being dragged. The caller's own EndDragging afterwards then finds nothing left
        // to do.
        EndDragging();
        inventory->OrganizeInventory();
    } else {
        Core::ToolKits::Log::Warning("EquipDragger: {} 没有背包可回", piece->GetNode().Name());
    }
}

// Takes the handle by reference, so the caller's target is cleared too. An empty handle or a
// destroyed place is fine.
void EquipDragger::UnhighlightEquipmentCell(Engine::Handle<EquipSlot>& slot) {
    if (EquipSlot* s = slot.Get()) s->SetHighlight(false);
    slot.Reset();
}

void EquipDragger::SetHitCharacter(Character* character) {
    Character* previous = _hitCharacter.Get();
    // Pointer moves over the same character stop here, so its highlight is switched only when the
    // target changes. Passing null drops the target.
    if (previous == character) return;
    // The shown character keeps the highlight of its selection.
    if (previous && previous->effector && previous != CharDetailPopup::ShowingCharacter())
        previous->effector->SetHighlight(false);
    _hitCharacter = Engine::Handle<Character>(character);
    if (character && character->effector) character->effector->SetHighlight(true);
}

void EquipDragger::ClearTargets() {
    SetHitCharacter(nullptr);
    UnhighlightEquipmentCell(_hitEquipSlot);
}

void EquipDragger::EndDragging() {
    // Erasing an entry that is not there does nothing, so this can be called twice for one drag.
    std::erase(_dragging, Engine::Handle<EquipDragger>(this));
    _originalParent.Reset();
}

void EquipDragger::OnDeactivate() {
    if (!IsDragging()) return;
    // Taken away under the pointer (pooled, or its scene is going): the drag ends here.
    ClearTargets();
    // The piece stays under its current parent; only the bookkeeping and the state are put right.
    EndDragging();
    if (Equipment* piece = _equipment.Get(); piece && piece->state == EquipmentState::InHand)
        piece->state = EquipmentState::InInventory;
}

// Keeps the list free of entries for destroyed draggers, even if the drag was not ended before.
void EquipDragger::OnDestroying() { std::erase(_dragging, Engine::Handle<EquipDragger>(this)); }

// ---- the slots of pieces under the pointer --------------------------------------------------------

bool EquipDragger::IsDragOrigin(const InventorySlot* slot) {
    if (!slot) return false;
    // Dead handles are passed over. Several drags may be live at once, so each entry is compared.
    for (const auto& h : _dragging)
        if (const EquipDragger* d = h.Get(); d && d->_originalParent.Get() == slot) return true;
    return false;
}

EquipDragger* EquipDragger::DraggerOf(const Equipment& equipment) {
    for (const auto& h : _dragging)
        if (EquipDragger* d = h.Get(); d && d->_equipment.Get() == &equipment) return d;
    return nullptr;
}

// Null when the piece is not being dragged, and also when its original slot has been destroyed
// meanwhile.
const InventorySlot* EquipDragger::DragOriginOf(const Equipment& equipment) {
    const EquipDragger* d = DraggerOf(equipment);
    return d ? d->_originalParent.Get() : nullptr;
}

void EquipDragger::MoveDragOrigin(const Equipment& equipment, InventorySlot& slot) {
    // Changes where ResetState will put the piece if the drag fails. For a piece that is not being
    // dragged this does nothing.
    if (EquipDragger* d = DraggerOf(equipment)) d->_originalParent = Engine::Handle<InventorySlot>(&slot);
}

}  // namespace Items::Equipments
