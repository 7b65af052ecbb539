/*
 * Builds the equipment element's template and fits an element to its kind and its place.
 * Initialize sets what the piece is: id, effect copies, picture and size. SetSate sets where it
 * is: parent, centring and state. Neither does the other's work, so a piece given a new kind keeps
 * its parent and state until SetSate is called.
 */
#include "Characters/Common/Equipment.h"

#include "Items/Equipments/EquipDragger.h"
#include "Items/Equipments/EquipmentData.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "assets/Templates.h"
#include "Core/ToolKits/Log.h"
#include "render/Sprites.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

namespace Characters::Common {

using Core::ToolKits::Log;

// Registers the template on first use and reuses it afterwards; the result is null if the template
// can't be fetched.
Equipment* Equipment::Template() {
    if (!Engine::Templates::Contains(TemplatePath))
        Engine::Templates::Register(TemplatePath, [](Engine::Node& root) {
            auto* rect = root.Add<Engine::Ui::Rectangle>();
            rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rect->SetSize({DefaultSize, DefaultSize});
            root.Add<Engine::Ui::Image>();
            root.Add<Equipment>();
            // Clicks select, take off; drags put on.
            root.Add<Items::Equipments::EquipDragger>();
        });
    Engine::Node* root = Engine::Templates::Get(TemplatePath);
    return root ? root->Find<Equipment>() : nullptr;
}

void Equipment::OnCreate() { FindParts(); }

// Looks up only what is still unset, so Initialize can call it again at little cost and doesn't
// depend on OnCreate having run.
void Equipment::FindParts() {
    if (!_iconImage) _iconImage = GetNode().Find<Engine::Ui::Image>();
    if (!_rect) _rect = GetNode().Find<Engine::Ui::Rectangle>();
}

void Equipment::Initialize(std::shared_ptr<const Items::Equipments::EquipmentData> equipmentData) {
    FindParts();
    data = std::move(equipmentData);
    effectsClone.clear();
    isInFlight = false;
    // Without data the id and effects are emptied, but the node's name, picture and size stay as
    // they were.
    if (!data) {
        Log::Warning("Equipment: {} 没有装备数据", GetNode().Name());
        _equipId.clear();
        return;
    }
    _equipId = data->equipId;
    effectsClone = data->GetEffectsClone();
    GetNode().SetName(data->sprite.empty() ? data->equipId : data->sprite);
    if (Engine::Ui::Image* image = _iconImage.Get()) {
        image->SetSprite(data->sprite);
        if (!image->GetSprite()) Log::Warning("Equipment: {} 的图片 {} 不存在", data->equipId, data->sprite);
    }
    // Runs after the sprite is set because the size comes from it: a picture 1.2 world units wide
    // becomes 120 interface units, and a missing one gives a 96 by 96 square.
    if (Engine::Ui::Rectangle* rect = _rect.Get()) {
        const Engine::Ui::Image* image = _iconImage.Get();
        const Engine::Sprite* sprite = image ? image->GetSprite() : nullptr;
        // The picture's authored size: sprites are rasterised at twice the 1080p reference, where
        // a world unit is 100 interface units.
        rect->SetSize(sprite ? sprite->WorldSize() * ReferencePixelsPerUnit : Engine::Vec2{DefaultSize, DefaultSize});
    }
}

void Equipment::SetSate(EquipmentState equipmentState, Engine::Node* parent) {
    Engine::Node& node = GetNode();
    // With no parent given the piece stays under its current one and is only centred again.
    if (parent) node.SetParent(parent, false);
    node.SetLocalScale({1, 1, 1});
    if (Engine::Ui::Rectangle* rect = _rect.Get()) {
        // The rectangle owns the local x and y: centred in the new parent, placed at once so a
        // piece moved twice in one frame does not keep its old parent's placement.
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition({0, 0});
        rect->Apply();
        // Read back after Apply so that the x and y it placed are kept while the depth is reset to
        // 0.
        const Engine::Vec3 p = node.LocalPosition();
        node.SetLocalPosition({p.x, p.y, 0});
    } else {
        node.SetLocalPosition({0, 0, 0});
    }
    state = equipmentState;
}

Engine::Ui::Image* Equipment::GetCurrentSlotImage() const {
    // The parent is a slot only in this state; elsewhere its image would belong to something else.
    if (state != EquipmentState::InInventory) return nullptr;
    Engine::Node* parent = GetNode().Parent();
    return parent ? parent->Find<Engine::Ui::Image>() : nullptr;
}

}  // namespace Characters::Common
