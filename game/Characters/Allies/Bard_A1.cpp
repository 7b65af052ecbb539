/*
 * Walks the Bard to its cell, where it plays music and regularly buffs the allies in nearby cells.
 * Move leads to Idle when an enemy blocks the way and to Action once the cell is reached. Music
 * starts on entering Action and is stopped on entering Move or Idle and on return. The refresh
 * timer advances only in Action, which decides when BuffReleaseHandle runs.
 */
#include "Characters/Allies/Bard_A1.h"

#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Common/StatsType.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/BuffController.h"
#include "Characters/Controller/StatsController.h"
#include "Characters/Controller/VoiceController.h"
#include "Commons/Particles/EffectsManager.h"
#include "UI/Cell.h"
#include "physics/Layers.h"
#include "time/Time.h"

namespace Characters::Allies {

using namespace Characters::Controller;
using Commons::Particles::EffectName;
using Commons::Particles::EffectsManager;

void Bard_A1::OnSpawn() {
    _soundBGM.Reset();
    animator->SetAnimState(AnimState::Move);
}

// For an interval of 5 the timer starts at 4, so 1 second of Action remains.
void Bard_A1::OnStatsInitialized() {
    // A reused Bard waits a fifth of its interval before its first release of the new life.
    _buffRefreshTime = 0.8f * stats->GetValue(Common::StatsType::BuffRefreshTime);
}

// This replaces the value from OnStatsInitialized, so it has to run after it, with the stats
// ready.
void Bard_A1::OnStart() {
    // A fresh object releases in its first frame of play.
    _buffRefreshTime = stats->GetValue(Common::StatsType::BuffRefreshTime);
}

void Bard_A1::OnReturn() {
    Ally::OnReturn();
    StopMusic();
}

// Stop comes before Reset because Reset gives up the handle needed to stop the sound. It is also
// called when no music was started, as on the first Move.
void Bard_A1::StopMusic() {
    _soundBGM.Stop(0);
    _soundBGM.Reset();
}

void Bard_A1::TransitionToMove() {
    if (animator->ConsumeStateChange()) {
        animator->MovePlay();
        animator->PlayAnimation(Anim::guitar_run, AnimCount::Loop);
        StopMusic();
    }
    if (isEnemyInBlockedRange()) {
        animator->MoveStop();
        // Only a Bard halted short of its cell takes this step; TransitionToIdle calls
        // LeaveCellCenter before it walks on.
        if (!animator->isReached()) EnterCellCenter();
        animator->SetAnimState(AnimState::Idle);
    } else if (animator->isReached()) {
        animator->SetAnimState(AnimState::Action);
    }
}

void Bard_A1::TransitionToIdle() {
    if (animator->ConsumeStateChange()) {
        animator->PlayAnimation(Anim::guitar_idle, AnimCount::Loop);
        StopMusic();
    }
    if (isEnemyInBlockedRange() || animator->isReached()) return;
    LeaveCellCenter();
    animator->SetAnimState(AnimState::Move);
}

// Nothing in this method leaves Action, so an enemy coming into range does not interrupt the music
// or the releases.
void Bard_A1::TransitionToAction() {
    if (animator->ConsumeStateChange()) {
        animator->PlayAnimation(Anim::guitar_work, AnimCount::Loop);
        // The handle is kept so that StopMusic can end this sound later.
        _soundBGM = voice->PlayAttackSound();
    }
    _buffRefreshTime += Engine::Time::Dt();
    if (_buffRefreshTime >= stats->GetValue(Common::StatsType::BuffRefreshTime)) {
        _buffRefreshTime = 0;
        BuffReleaseHandle();
    }
}

void Bard_A1::BuffReleaseHandle() {
    EffectsManager* effects = EffectsManager::Instance();
    const Engine::Vec3 at = GetNode().Position();
    // Played before the cell and data checks, so the release is visible even when no ally can be
    // buffed.
    if (effects) effects->PlayEffect(EffectName::Skill_BardGuitarDiffuse, at, {.sortingLayerName = "Shadow"});
    UI::Cell* cell = currentCell.Get();
    const Common::AllyData* data = allyData();
    if (!cell || !data) return;
    // A fractional range is cut down: 1.8 counts as 1.
    const int range = static_cast<int>(stats->GetValue(Common::StatsType::BuffRange));
    cell->GetAdjacentCells(range, _neighbours);
    for (UI::Cell* neighbour : _neighbours) {
        Common::Character* a = neighbour ? neighbour->allyOwner.Get() : nullptr;
        if (!a || a->isDeath()) continue;
        if (effects)
            effects->PlayEffect(EffectName::Skill_BardGuitarBuff, a->GetNode().Position(),
                                {.followTarget = &a->GetNode(), .sortingLayerName = "Character"});
        // Refreshing is tried first, and the buff is added only if that fails, so repeated
        // releases do not add it again to an ally that still holds it.
        const bool refreshed = a->buff->TryRefreshBuffTime(BuffName, 0);
        if (!refreshed) a->buff->AddBuff(BuffName, data->buffModifiers);
        // Reports 1 for a newly given buff and 0 for a refreshed one: three allies, two of them
        // already buffed, add up to 1.
        NotifyAction(Common::CharacterAction::BuffGiven, a, refreshed ? 0 : 1);
    }
}

void Bard_A1::BuildTemplate(Engine::Node& root) {
    Common::CharacterTemplateBuilder::Parts parts;
    parts.side = Common::CharacterType::Ally;
    parts.skeletonPath = "skeletons/Bard_A1";
    Common::CharacterTemplateBuilder::Build(root, parts);
    auto* bard = root.Add<Bard_A1>();
    bard->attackTargetLayer = Engine::Layers::Index("Ally");  // its own layer until its first frame
}

}  // namespace Characters::Allies
