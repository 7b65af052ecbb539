/*
 * Assembles the node tree of a board character once and gives the character its path and its two
 * animation states. BuildTemplate returns the same component for as long as its handle finds it.
 * The transitions act on state changes taken from the animator: moving plays the run and goes to
 * Idle once the animator reports the path reached, and idling plays its clip and starts an endless
 * squash of the figure.
 */
#include "Manager/Scenes/PreviewAlly.h"

#include "Characters/Common/CharacterHealthBar.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CharShadowFitter.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/SortingLayer.h"
#include "UI/Cell.h"
#include "physics/Collider.h"
#include "physics/Layers.h"
#include "render/Material.h"
#include "render/OutlineHighlight.h"
#include "render/SpriteDrawable.h"
#include "tween/Tween.h"

namespace Manager::Scenes {

using namespace Characters::Controller;
using Engine::Node;

void PreviewAlly::GenerateMovePath(MovePath& path) {
    // The old path is dropped before the cell is looked up, so an ally without a live cell ends
    // with an empty path and otherwise with exactly one point.
    path.clear();
    if (const UI::Cell* cell = currentCell.Get()) path.emplace_back(MovePointName::OnCell, cell->pointPos);
}

void PreviewAlly::TransitionToMove() {
    // The run starts only when a state change is consumed, while the arrival check below is made
    // on every call.
    if (animator->ConsumeStateChange()) {
        animator->MovePlay();
        animator->PlayAnimation(DefaultAnimName::default_run, AnimCount::Loop);
    }
    if (animator->isReached()) animator->SetAnimState(AnimState::Idle);
}

void PreviewAlly::TransitionToIdle() {
    // Without this return each further call would start one more endless tween on the same figure.
    if (!animator->ConsumeStateChange()) return;
    animator->PlayAnimation(DefaultAnimName::default_idle, AnimCount::Loop);
    // Breathing: a slow squash of the figure while it stands.
    if (Node* figure = SkeletonNode())
        Engine::Tweens::Animate(Engine::Tweens::LocalScale(figure, Engine::Tweens::Y), 1.04f, 0.9f)
            .Ease(Engine::Ease::InOutSine)
            .Loops(-1, Engine::LoopMode::Alternate)
            .Owner(figure);
}

PreviewAlly* PreviewAlly::BuildTemplate() {
    // Templates live outside the scenes: one serves every battle of the run.
    static Engine::Handle<PreviewAlly> built;
    if (PreviewAlly* existing = built.Get()) return existing;
    // The layers are registered before Index looks up the first of their names below.
    Commons::Tools::LayerFilter::RegisterLayers();
    Node* root = Node::CreateTemplateRoot("PreviewAlly");
    root->SetLayer(Engine::Layers::Index("Ally"));

    Node* shadowNode = root->CreateChild("Shadow");
    auto* shadowSprite = shadowNode->Add<Engine::SpriteDrawable>();
    shadowSprite->SetSprite("board_shadow");
    shadowSprite->SetLayer(Commons::Tools::SortingLayer::Shadow);
    shadowNode->SetLocalScale({0.9f, 1, 1});

    Node* skeleton = root->CreateChild("Skeleton");
    Node* figure = skeleton->CreateChild("Figure");
    auto* body = figure->Add<Engine::SpriteDrawable>();
    body->SetSprite("board_placeholder_ally");
    body->SetLayer(Commons::Tools::SortingLayer::Character);
    body->SetMaterial(Engine::Material::Create("fill"));  // the hit flash and the selection glow
    auto* outline = figure->Add<Engine::OutlineHighlight>();
    outline->color = {1, 0.93f, 0.55f, 1};
    auto* fitter = shadowNode->Add<CharShadowFitter>();
    fitter->skeletonRenderer = skeleton;

    Node* ray = root->CreateChild("RayCollider");
    ray->SetLayer(Engine::Layers::Index("Ally"));
    // Centred on the feet: the rows' rays run along the standing lines.
    ray->Add<Engine::Collider>(Engine::Collider::Circle{0.35f, {}});

    Node* head = root->CreateChild("HeadFollower");
    head->SetLocalPosition({0, 1.3f, 0});
    Node* button = head->CreateChild("ButtonCollider");
    button->SetLayer(Engine::Layers::Index("Clickable"));
    button->SetTag("Ally");
    // The collider hangs on the head node, so its centre lies 1.3 - 0.5 = 0.8 above the feet, near
    // the middle of the body.
    button->Add<Engine::Collider>(Engine::Collider::Box{{1.0f, 1.6f}, {0, -0.5f}});
    root->CreateChild("ChestFollower")->SetLocalPosition({0, 0.7f, 0});

    // The health bar over the head: a frame and a fill scaled from its left end.
    Node* barNode = root->CreateChild("HealthBar");
    barNode->SetLocalPosition({0, 2.05f, 0});
    auto* frame = barNode->Add<Engine::SpriteDrawable>();
    frame->SetSprite("board_bar_back");
    frame->SetLayer(Commons::Tools::SortingLayer::Foreground);
    Node* fillNode = barNode->CreateChild("Fill");
    // The fill's origin sits 0.41 left of the bar's centre, so scaling it in x keeps that end in
    // place.
    fillNode->SetLocalPosition({-0.41f, 0, 0});
    auto* fill = fillNode->Add<Engine::SpriteDrawable>();
    fill->SetSprite("board_bar_fill");
    fill->SetLayer(Commons::Tools::SortingLayer::Foreground);
    // Frame and fill share the Foreground layer, so the order is what puts the fill on top.
    fill->order = 1;
    fill->color = Characters::Common::CharacterHealthBar::AllyHealthBarColor;
    auto* bar = barNode->Add<Characters::Common::CharacterHealthBar>();
    bar->healthBarOwner = Characters::Common::CharacterType::Ally;
    bar->fillTrans = fillNode;

    PreviewAlly* ally = root->Add<PreviewAlly>();
    ally->attackTargetLayer = Engine::Layers::Index("Ally");
    built = ally;
    return ally;
}

}  // namespace Manager::Scenes
