/*
 * Runs the Baker as a loop of three states: Move walks, Prepare counts up to the next batch, and
 * Action plays the finishing clip before returning to Prepare. The batch itself is announced at
 * the end of Prepare, through the event manager, whose handler here sends the bread to the
 * counter. The production timer and the completion flag carry the progress between states.
 */
#include "Characters/Allies/Baker_A1.h"

#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Common/StatsType.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Characters/Controller/VoiceController.h"
#include "Core/ToolKits/Log.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "physics/Layers.h"
#include "time/Time.h"

namespace Characters::Allies {

using namespace Characters::Controller;

std::string Baker_A1::GetDeathAnimationName() {
    // Standing at its cell it has squatted; its squatting death is the other one.
    return animator->isReached() ? AnimName::baker_stand_death : AnimName::baker_squat_death;
}

void Baker_A1::OnSpawn() {
    // A life can end after a batch set this flag but before Prepare used it; clearing it makes the
    // new life begin with the squat-down clip.
    _isProductionCompletion = false;
    eventManager->OnReceiveDamage.Add(this, &Baker_A1::OnReceiveDamage);
    eventManager->OnProduceBread.Add(this, &Baker_A1::OnProduceBread);
    animator->SetAnimState(AnimState::Move);
}

// With a ProdTime of 10 the timer starts at 5, leaving 5 seconds. Only Prepare advances it, so
// walking does not count.
void Baker_A1::OnStatsInitialized() {
    // The first bread of a life comes after half an interval.
    _productionTimer = 0.5f * stats->GetValue(Common::StatsType::ProdTime);
}

// The hit is mixed in without a state change, so baking goes on.
void Baker_A1::OnReceiveDamage(Common::Character*, float) {
    animator->PlayMixedAnimation(DefaultAnimName::default_mixed_hit, 1, 1, true);
}

// Reached through NotifyOnProduceBread in TransitionToPrepare. Without a counter this batch is
// lost, but the production cycle continues.
void Baker_A1::OnProduceBread(int count) {
    auto* counter = UI::Counter::BreadCounterPopup::Instance();
    if (!counter) {
        Core::ToolKits::Log::Warning("{}: 没有面包计数器，烤好的 {} 个面包无处可去", charId, count);
        return;
    }
    counter->SpawnBreadAndMove(position2D() + breadSpawnLocalPos, count, Core::ToolKits::PositionType::WordPosition);
}

void Baker_A1::TransitionToMove() {
    if (animator->ConsumeStateChange()) {
        animator->MovePlay();
        animator->PlayAnimation(AnimName::baker_stand_run, AnimCount::Loop);
    }
    if (isEnemyInBlockedRange() || animator->isReached()) {
        animator->MoveStop();
        // Needed only when an enemy stops it short of its cell; TransitionToPrepare calls
        // LeaveCellCenter when the way is clear again.
        if (!animator->isReached()) EnterCellCenter();
        animator->SetAnimState(AnimState::Prepare);
    }
}

void Baker_A1::TransitionToPrepare() {
    if (animator->ConsumeStateChange()) {
        // After a batch the Baker is already squatting, so the queue without the start clip is
        // used.
        if (_isProductionCompletion) {
            _isProductionCompletion = false;
            animator->PlayAnimations(SquatBakerAnimQueue, true);
        } else {
            animator->PlayAnimations(SquatBakerStartAnimQueue, true);
        }
        voice->TriggerIdleSoundCheck();
    }
    // The timer is not reset when the Baker walks on: stopped at 7 of 10, it needs 3 more seconds
    // at its next halt.
    _productionTimer += Engine::Time::Dt();
    if (isEnemyInBlockedRange() || animator->isReached()) {
        if (_productionTimer >= stats->GetValue(Common::StatsType::ProdTime)) {
            // The cast drops the fraction, so a yield of 2.9 gives 2.
            const int count = static_cast<int>(stats->GetValue(Common::StatsType::BreadYield));
            eventManager->NotifyOnProduceBread(count);
            NotifyAction(Common::CharacterAction::BreadBaked, nullptr, count);
            animator->SetAnimState(AnimState::Action);
        }
    } else {
        LeaveCellCenter();
        animator->SetAnimState(AnimState::Move);
    }
}

void Baker_A1::TransitionToAction() {
    if (!animator->ConsumeStateChange()) return;
    animator->PlayAnimation(AnimName::baker_squat_complete, AnimCount::Once, [this] {
        // The clip may end after a death or another state change; going on would then force the
        // Baker back into Prepare.
        if (isDeath() || animator->animState() != AnimState::Action) return;
        // Set to zero, not reduced by ProdTime, so any overshoot is dropped and the clip's length
        // adds to the time between batches.
        _productionTimer = 0;
        _isProductionCompletion = true;
        animator->SetAnimState(AnimState::Prepare);
    });
}

void Baker_A1::BuildTemplate(Engine::Node& root) {
    Common::CharacterTemplateBuilder::Parts parts;
    parts.side = Common::CharacterType::Ally;
    parts.skeletonPath = "skeletons/Baker_A1";
    Common::CharacterTemplateBuilder::Build(root, parts);
    auto* baker = root.Add<Baker_A1>();
    baker->attackTargetLayer = Engine::Layers::Index("Ally");  // its own layer until its first frame
}

}  // namespace Characters::Allies
