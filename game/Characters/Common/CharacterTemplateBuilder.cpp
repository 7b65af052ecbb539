#include "Characters/Common/CharacterTemplateBuilder.h"

#include <array>
#include <string>

#include "Characters/Common/CharacterHealthBar.h"
#include "Characters/Common/CharacterInteraction.h"
#include "Characters/Controller/CharShadowFitter.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/SortingLayer.h"
#include "Core/ToolKits/Log.h"
#include "physics/Collider.h"
#include "physics/Layers.h"
#include "render/Material.h"
#include "render/OutlineHighlight.h"
#include "render/SpriteDrawable.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonDrawable.h"

namespace Characters::Common {

using Commons::Tools::SortingLayer;
using Engine::Node;

void CharacterTemplateBuilder::Build(Node& root, const Parts& parts) {
    Commons::Tools::LayerFilter::RegisterLayers();
    const bool ally = parts.side == CharacterType::Ally;
    const int bodyLayer = Engine::Layers::Index(ally ? "Ally" : "Enemy");
    root.SetLayer(bodyLayer);

    Node* shadowNode = root.CreateChild("Shadow");
    auto* shadowSprite = shadowNode->Add<Engine::SpriteDrawable>();
    shadowSprite->SetSprite("board_shadow");
    shadowSprite->SetLayer(SortingLayer::Shadow);
    shadowNode->SetLocalScale({parts.shadowScaleX, 1, 1});

    // The figure: the hit flash and the selection glow go through the fill material.
    Node* skeleton = root.CreateChild("Skeleton");
    std::shared_ptr<const Engine::SkeletonData> data =
        parts.skeletonPath ? Engine::SkeletonData::Load(parts.skeletonPath) : nullptr;
    if (parts.skeletonPath && !data) Core::ToolKits::Log::Error("{}: 骨骼 {} 无法加载", root.Name(), parts.skeletonPath);
    if (data) {
        auto* sk = skeleton->Add<Engine::Skeleton>();
        sk->SetData(data);
        auto* drawable = skeleton->Add<Engine::SkeletonDrawable>();
        drawable->SetLayer(SortingLayer::Character);
        drawable->SetMaterial(Engine::Material::Create("fill"));
        auto* outline = skeleton->Add<Engine::OutlineHighlight>();
        outline->color = SelectionOutlineColor;
        outline->width = SelectionOutlineWidth;
    } else {
        Node* figure = skeleton->CreateChild("Figure");
        auto* body = figure->Add<Engine::SpriteDrawable>();
        if (parts.figureSprite) body->SetSprite(parts.figureSprite);
        body->SetLayer(SortingLayer::Character);
        body->SetMaterial(Engine::Material::Create("fill"));
        auto* outline = figure->Add<Engine::OutlineHighlight>();
        outline->color = SelectionOutlineColor;
        outline->width = SelectionOutlineWidth;
    }
    auto* fitter = shadowNode->Add<Controller::CharShadowFitter>();
    fitter->skeletonRenderer = skeleton;

    Node* ray = root.CreateChild("RayCollider");
    ray->SetLayer(bodyLayer);
    ray->Add<Engine::Collider>(Engine::Collider::Circle{parts.bodyRadius, {}});

    Node* head = root.CreateChild("HeadFollower");
    head->SetLocalPosition({0, parts.headY, 0});
    // The click area hangs from the bar's height down to the feet (its interaction keeps it as
    // tall as the character); its node sits at the bar so the fitting's box starts there.
    Node* button = head->CreateChild("ButtonCollider");
    button->SetLayer(Engine::Layers::Index("Clickable"));
    if (ally) button->SetTag("Ally");
    button->SetLocalPosition({0, parts.barY - parts.headY, 0});
    button->Add<Engine::Collider>(Engine::Collider::Box{{parts.clickWidth, parts.barY}, {0, -0.5f * parts.barY}});
    auto* interaction = button->Add<CharacterInteraction>();
    root.CreateChild("ChestFollower")->SetLocalPosition({0, parts.chestY, 0});

    // The health bar over the head. Every part has its own draw order, so across the whole board
    // the frames draw in one run, the fills in the next, and so on: a few draw calls for all bars.
    Node* barNode = root.CreateChild("HealthBar");
    barNode->SetLocalPosition({0, parts.barY, 0});
    auto* frame = barNode->Add<Engine::SpriteDrawable>();
    frame->SetSprite("board_bar_back");
    frame->SetLayer(SortingLayer::Foreground);
    frame->order = BarFrameOrder;
    Node* fillNode = barNode->CreateChild("Fill");
    fillNode->SetLocalPosition({-0.41f, 0, 0});
    auto* fill = fillNode->Add<Engine::SpriteDrawable>();
    fill->SetSprite("board_bar_fill");
    fill->SetLayer(SortingLayer::Foreground);
    fill->order = BarFillOrder;
    // The level: a badge at the bar's left end with one or two digits on it.
    Node* levelFrame = barNode->CreateChild("LevelFrame");
    levelFrame->SetLocalPosition({-0.62f, 0, 0});
    levelFrame->SetLocalScale({0.75f, 0.75f, 1});
    auto* badge = levelFrame->Add<Engine::SpriteDrawable>();
    badge->SetSprite("board_level_badge");
    badge->SetLayer(SortingLayer::Foreground);
    badge->order = BarBadgeOrder;
    std::array<Engine::SpriteDrawable*, 2> digits{};
    for (size_t i = 0; i < digits.size(); ++i) {
        Node* digit = levelFrame->CreateChild(i == 0 ? "Tens" : "Units");
        digits[i] = digit->Add<Engine::SpriteDrawable>();
        digits[i]->SetLayer(SortingLayer::Foreground);
        digits[i]->order = BarDigitOrder;
    }
    // Up to three small pictures of the pieces worn, in a row over the bar.
    Node* equipGroup = barNode->CreateChild("EquipSlotGroup");
    equipGroup->SetLocalPosition({0, 0.3f, 0});
    std::array<Engine::SpriteDrawable*, 3> equipIcons{};
    for (int i = 0; i < 3; ++i) {
        Node* slot = equipGroup->CreateChild("Slot (" + std::to_string(i) + ")");
        slot->SetLocalPosition({(i - 1) * 0.36f, 0, 0});
        slot->SetLocalScale({0, 0, 0});
        Node* icon = slot->CreateChild("Icon");
        icon->SetLocalScale({0.36f, 0.36f, 1});
        equipIcons[static_cast<size_t>(i)] = icon->Add<Engine::SpriteDrawable>();
        equipIcons[static_cast<size_t>(i)]->SetLayer(SortingLayer::Foreground);
        equipIcons[static_cast<size_t>(i)]->order = BarEquipOrder;
    }
    auto* bar = barNode->Add<CharacterHealthBar>();
    bar->healthBarOwner = parts.side;
    bar->fillTrans = fillNode;
    for (size_t i = 0; i < 3; ++i) bar->equipRenderers[i] = equipIcons[i];
    for (Engine::SpriteDrawable* d : digits) bar->digitRenderers.emplace_back(d);
    bar->levelNumbers.clear();
    for (int d = 0; d < 10; ++d) bar->levelNumbers.push_back("card_digit_" + std::to_string(d));
    bar->ApplyOwnerLook();
    interaction->healthBar = bar;
}

}  // namespace Characters::Common
