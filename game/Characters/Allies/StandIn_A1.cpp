#include "Characters/Allies/StandIn_A1.h"

#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Controller/AnimationController.h"
#include "physics/Layers.h"

namespace Characters::Allies {

using namespace Characters::Controller;
using Engine::Node;

void StandIn_A1::TransitionToMove() {
    if (animator->ConsumeStateChange()) {
        StopBreathing();
        animator->MovePlay();
        animator->PlayAnimation(DefaultAnimName::default_run, AnimCount::Loop);
    }
    if (isEnemyInBlockedRange()) {
        // Stopped on the way: up from the lane onto the row's line, and wait there.
        animator->MoveStop();
        if (!animator->isReached()) EnterCellCenter();
        animator->SetAnimState(AnimState::Idle);
    } else if (animator->isReached()) {
        animator->SetAnimState(AnimState::Idle);
    }
}

void StandIn_A1::TransitionToIdle() {
    if (animator->ConsumeStateChange()) {
        animator->PlayAnimation(DefaultAnimName::default_idle, AnimCount::Loop);
        // Breathing: a slow squash of the figure while it stands.
        StopBreathing();
        if (Node* figure = SkeletonNode())
            _breathing = Engine::Tweens::Animate(Engine::Tweens::LocalScale(figure, Engine::Tweens::Y), 1.04f, 0.9f)
                             .Ease(Engine::Ease::InOutSine)
                             .Loops(-1, Engine::LoopMode::Alternate)
                             .Owner(figure);
    }
    if (isEnemyInBlockedRange() || animator->isReached()) return;
    // The way is free again before the cell: back down to the lane and on.
    LeaveCellCenter();
    animator->SetAnimState(AnimState::Move);
}

void StandIn_A1::OnReturn() {
    Ally::OnReturn();
    StopBreathing();
}

void StandIn_A1::StopBreathing() {
    _breathing.Kill();
    if (Node* figure = SkeletonNode()) {
        const Engine::Vec3 s = figure->LocalScale();
        figure->SetLocalScale({s.x, 1, s.z});
    }
}

Common::AllyData StandIn_A1::RecordFrom(const Common::AllyData& definition) {
    Common::AllyData record = definition;
    record.characterTemplate = TemplatePath;
    return record;
}

void StandIn_A1::BuildTemplate(Node& root) {
    Common::CharacterTemplateBuilder::Parts parts;
    parts.side = Common::CharacterType::Ally;
    parts.figureSprite = "board_placeholder_ally";
    Common::CharacterTemplateBuilder::Build(root, parts);
    auto* ally = root.Add<StandIn_A1>();
    ally->attackTargetLayer = Engine::Layers::Index("Ally");  // its own layer until its first frame
}

}  // namespace Characters::Allies
