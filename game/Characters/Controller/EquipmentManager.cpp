#include "Characters/Controller/EquipmentManager.h"

#include <algorithm>

#include "Characters/Common/Character.h"
#include "Characters/Common/CharacterHealthBar.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/CanvasType.h"
#include "Core/ToolKits/Log.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Core/UI/DynamicUI.h"
#include "Items/Equipments/EquipmentData.h"
#include "Items/ItemsMoveAnimator.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "ui/Canvas.h"

namespace Characters::Controller {

using Core::ToolKits::Log;

using Common::Equipment;

std::vector<Equipment*> EquipmentManager::EquipList() const {
    std::vector<Equipment*> out;
    out.reserve(_equipList.size());
    for (const auto& h : _equipList)
        if (Equipment* e = h.Get()) out.push_back(e);
    return out;
}

bool EquipmentManager::CheckEquip(const Equipment& equipment, std::string* reason) const {
    auto refuse = [&](std::string text) {
        if (reason) *reason = std::move(text);
        return false;
    };
    // A piece put on a fallen or pooled character would vanish with it until that object's next life.
    if (_character->IsInPool() || _character->isDeath() || !_character->GetNode().IsActive())
        return refuse(_character->charName + "已经倒下，不能装备");
    if (!equipment.data) return refuse("这件装备已损坏，不能装备");
    if (static_cast<int>(_equipList.size()) >= MaxEquipCount)
        return refuse(_character->charName + "最多只能装备3件装备");
    if (!equipment.data->isUnique) return true;
    for (const auto& h : _equipList) {
        const Equipment* worn = h.Get();
        if (worn && worn->data && worn->data->equipId == equipment.data->equipId)
            return refuse(equipment.data->equipName + "每个角色只能装备一件");
    }
    return true;
}

bool EquipmentManager::AddEquip(Equipment& equipment) {
    std::string reason;
    if (!CheckEquip(equipment, &reason)) {
        Log::Info("AddEquip: {}", reason);
        OnEquipRefused.Raise(_character, reason);
        return false;
    }
    _equipList.emplace_back(&equipment);
    // Modifiers go in once the list has changed and before the effects start listening.
    _character->stats->MergeModifiers(equipment.data->modifiers);
    for (const auto& effect : equipment.effectsClone)
        if (effect) effect->ApplyEffect(_character);
    RefreshHealthBar();
    return true;
}

void EquipmentManager::RemoveEquip(const std::string& equipId) {
    auto it = std::find_if(_equipList.begin(), _equipList.end(), [&](const Engine::Handle<Equipment>& h) {
        const Equipment* e = h.Get();
        return e && e->data && e->data->equipId == equipId;
    });
    if (it == _equipList.end()) {
        Log::Warning("RemoveEquip: {} not found", equipId);
        return;
    }
    Equipment* equipment = it->Get();
    _equipList.erase(it);
    // Effects stop listening first, then the modifiers come out.
    for (const auto& effect : equipment->effectsClone)
        if (effect) effect->RemoveEffect(_character);
    _character->stats->SplitModifiers(equipment->data->modifiers);
    // A fallen character's bar is fading away with it and keeps what it showed.
    if (!_character->isDeath()) RefreshHealthBar();
    FlyToInventory(*equipment);
}

void EquipmentManager::RemoveAllEquip() {
    // Pieces that went with a torn-down scene are dropped without a flight.
    while (!_equipList.empty()) {
        Equipment* last = _equipList.back().Get();
        if (!last || !last->data) {
            _equipList.pop_back();
            continue;
        }
        RemoveEquip(last->data->equipId);
    }
}

void EquipmentManager::RefreshHealthBar() {
    if (Common::CharacterHealthBar* bar = _character->healthBar.Get()) bar->UpdateEquip(EquipList());
}

void EquipmentManager::FlyToInventory(Equipment& equipment) {
    Engine::Handle<Equipment> piece(&equipment);
    auto arrive = [piece] {
        Equipment* e = piece.Get();
        if (!e) return;
        e->isInFlight = false;
        Commons::Tools::GlobalEvents::NotifyOnEquipRemovedFromCharacter(e);
        // Nobody took the piece in (no inventory in this scene): it is put away where it landed
        // instead of staying on screen as a loose picture, and is still the pool's object.
        if (e->state == Common::EquipmentState::InCharacter) e->GetNode().Activate(false);
    };
    // From where the player sees the piece: its place in a popup, else the wearer's head.
    Engine::Node& node = equipment.GetNode();
    Engine::Vec2 start{};
    // A place in a popup counts only while that popup is on screen; a hidden one may be parked
    // off the screen.
    const Core::UI::DynamicUI* popup = node.FindAbove<Core::UI::DynamicUI>();
    if (node.IsActive() && node.FindAbove<Engine::Ui::Canvas>() && (!popup || popup->isShowing())) {
        start = node.Position().xy();
    } else {
        start = Core::ToolKits::PositionConvert2D::WorldPointToUIPoint(_character->HeadPosition().xy(),
                                                                      Core::ToolKits::CanvasType::UICanvas);
        if (!node.ActiveFlag()) node.Activate(true);
    }
    Items::ItemsMoveAnimator* animator = Items::ItemsMoveAnimator::Instance();
    if (!animator) {
        arrive();
        return;
    }
    equipment.isInFlight = true;
    Items::ItemsMoveParms parms;
    parms.duration = ReturnFlightDuration;
    parms.animateType = Items::ItemsMoveAnimateType::ZoomInOut;
    parms.doNotRecycle = true;
    parms.onComplete = std::move(arrive);
    animator->Register(equipment, Items::TargetType::Inventory, start, std::move(parms));
}

}  // namespace Characters::Controller
