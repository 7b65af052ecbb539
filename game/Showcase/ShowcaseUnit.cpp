/*
 * Assembles in code the node tree that showcase characters are spawned from, and supplies their
 * idle transition. The tree holds a shadow, a "Skeleton" node with the visible body, colliders for
 * both the figure and clicks, and follower points at head and chest height. The side chooses the
 * layer, the root's name and the artwork, and the unit component goes onto the root once its
 * children exist.
 */
#include "Showcase/ShowcaseUnit.h"

#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CharShadowFitter.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/SortingLayer.h"
#include "physics/Collider.h"
#include "physics/Layers.h"
#include "render/SpriteDrawable.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonDrawable.h"

namespace Showcase {

using Characters::Common::CharacterType;
using Engine::Node;

void ShowcaseUnit::TransitionToIdle() {
    // Without a pending state change nothing is played, so a loop that is already running is not
    // requested again.
    if (!animator->ConsumeStateChange()) return;
    animator->PlayAnimation(Characters::Controller::DefaultAnimName::default_idle, Characters::Controller::AnimCount::Loop);
}

ShowcaseUnit* ShowcaseUnit::BuildTemplate(CharacterType side, Engine::Color tint) {
    // Comes first because the layers are looked up by name further down.
    Commons::Tools::LayerFilter::RegisterLayers();
    const char* layer = side == CharacterType::Ally ? "Ally" : "Enemy";
    Node* root = Node::CreateTemplateRoot(side == CharacterType::Ally ? "ShowcaseAlly" : "ShowcaseTarget");
    root->SetLayer(Engine::Layers::Index(layer));

    Node* shadowNode = root->CreateChild("Shadow");
    auto* shadowSprite = shadowNode->Add<Engine::SpriteDrawable>();
    shadowSprite->SetSprite("board_shadow");
    shadowSprite->SetLayer(Commons::Tools::SortingLayer::Shadow);
    shadowNode->SetLocalScale({0.6f, 0.8f, 1});

    // The tint reaches only the ally's sprite. If the enemy's skeleton data does not load, this
    // node stays empty and the unit is still built, with its colliders but no body.
    Node* skeleton = root->CreateChild("Skeleton");
    if (side == CharacterType::Ally) {
        Node* figure = skeleton->CreateChild("Figure");
        auto* body = figure->Add<Engine::SpriteDrawable>();
        body->SetSprite("board_placeholder_ally");
        body->SetLayer(Commons::Tools::SortingLayer::Character);
        body->color = tint;
        figure->SetLocalScale({0.7f, 0.7f, 1});
    } else if (auto data = Engine::SkeletonData::Load("skeletons/Cheems_E1")) {
        // The animation controller mirrors the "Skeleton" node for enemies; the dog is scaled below it.
        Node* dog = skeleton->CreateChild("Dog");
        auto* sk = dog->Add<Engine::Skeleton>();
        dog->Add<Engine::SkeletonDrawable>()->SetLayer(Commons::Tools::SortingLayer::Character);
        sk->SetData(data);
        dog->SetLocalScale({-0.62f, 0.62f, 1});  // the dog is drawn facing left already
    }

    Node* ray = root->CreateChild("RayCollider");
    ray->SetLayer(Engine::Layers::Index(layer));
    ray->Add<Engine::Collider>(Engine::Collider::Circle{0.35f, {}});
    Node* head = root->CreateChild("HeadFollower");
    head->SetLocalPosition({0, 1.05f, 0});
    Node* button = head->CreateChild("ButtonCollider");
    button->SetLayer(Engine::Layers::Index("Clickable"));
    // The offset is measured from the head: 1.05 - 0.45 puts the box's centre 0.6 above the root,
    // close to the chest point at 0.55.
    button->Add<Engine::Collider>(Engine::Collider::Box{{0.8f, 1.1f}, {0, -0.45f}});
    root->CreateChild("ChestFollower")->SetLocalPosition({0, 0.55f, 0});

    auto* unit = root->Add<ShowcaseUnit>();
    // The copy constructor carries this value over, so copies of the template report the same
    // characterType().
    unit->side = side;
    unit->attackTargetLayer = Engine::Layers::Index(layer);
    return unit;
}

}  // namespace Showcase
