/*
 * Runs a thrower that walks until it arrives or is blocked, sets up once, and then switches
 * between idling and a looping attack. The attack clip's skeleton event raises a flag, and the
 * next Action tick looks up a target and announces the attack; the melon copies bound at spawn
 * take it from there. Those copies and the event callbacks belong to one life, made in OnSpawn and
 * dropped in OnReturn.
 */
#include "Characters/Allies/Lobber_A1.h"

#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Characters/Controller/VoiceController.h"
#include "Commons/Sounds/SoundManager.h"
#include "Core/ToolKits/Log.h"
#include "Items/Projectiles/ProjectileSO.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "assets/Assets.h"
#include "physics/Layers.h"

namespace Characters::Allies {

using namespace Characters::Controller;

namespace {
// An empty group id means no sound, and without a SoundManager the call does nothing.
void PlayGroup(const std::string& groupId) {
    if (groupId.empty()) return;
    if (auto* sounds = Commons::Sounds::SoundManager::Instance()) sounds->PlaySound(groupId, true);
}
}  // namespace

// The choice rests on having reached the cell, not on whether the prepare clip has played.
std::string Lobber_A1::GetDeathAnimationName() {
    return animator->isReached() ? Anim::melonpult_ready_death : Anim::melonpult_stand_death;
}

void Lobber_A1::OnSpawn() {
    _isAttackEvent = false;
    // The copies of the last life stopped hearing this character when its events were emptied.
    _melons.clear();
    if (auto asset = Engine::Assets::Get<Items::Projectiles::ProjectileSO>(melonProjectile)) {
        for (const auto& effect : asset->effects) {
            if (!effect) continue;
            // The asset's effects are shared between its users, so each life binds clones to this
            // character. Null entries are skipped.
            auto copy = effect->Clone();
            copy->ApplyEffect(this);
            _melons.push_back(std::move(copy));
        }
    } else {
        Core::ToolKits::Log::Error("{}: 西瓜投射物 '{}' 读不到，这一次不会投瓜", charId, melonProjectile);
    }
    eventManager->OnReceiveDamage.Add(this, &Lobber_A1::OnReceiveDamage);
    // Only marks the throw as due; TransitionToAction carries it out. The sound callbacks below
    // play at once and read the group id when the event fires.
    animator->SetSkeletonEvent(Event::melon_shoot, [this] { _isAttackEvent = true; });
    animator->SetSkeletonEvent(Event::audio_melon_fall_ground, [this] { PlayGroup(melonFallGroundSound); });
    animator->SetSkeletonEvent(Event::audio_melon_shoot, [this] { PlayGroup(melonShootSound); });
    animator->SetSkeletonEvent(Event::audio_character_fall, [this] { PlayGroup(characterFallSound); });
    animator->SetAnimState(AnimState::Move);
}

void Lobber_A1::OnReturn() {
    Ally::OnReturn();
    // Every event set in OnSpawn is listed here, since each callback captures this character. An
    // event added there belongs in this list too.
    for (const char* e : {Event::melon_shoot, Event::audio_melon_fall_ground, Event::audio_melon_shoot,
                          Event::audio_character_fall})
        animator->RemoveSkeletonEvent(e);
    _melons.clear();
}

void Lobber_A1::OnReceiveDamage(Common::Character*, float) {
    animator->PlayMixedAnimation(DefaultAnimName::default_mixed_hit, 1, 1, true);
}

void Lobber_A1::TransitionToMove() {
    if (animator->ConsumeStateChange()) {
        animator->MovePlay();
        animator->PlayAnimation(Anim::melonpult_stand_run, AnimCount::Loop);
    }
    // Arriving and being blocked both lead to the set-up; EnterCellCenter is called only when the
    // walk ended short of the cell.
    if (isEnemyInBlockedRange() || animator->isReached()) {
        animator->MoveStop();
        if (!animator->isReached()) EnterCellCenter();
        animator->SetAnimState(AnimState::Prepare);
    }
}

void Lobber_A1::TransitionToPrepare() {
    if (!animator->ConsumeStateChange()) return;
    animator->PlayAnimation(Anim::melonpult_stand_prepare, AnimCount::Once, [this] {
        // Death or another state may have come in while the clip played, and a late finish must
        // not pull the character back to Idle.
        if (!isDeath() && animator->animState() == AnimState::Prepare) animator->SetAnimState(AnimState::Idle);
    });
}

void Lobber_A1::TransitionToIdle() {
    if (animator->ConsumeStateChange()) {
        animator->PlayAnimation(Anim::melonpult_ready_idle, AnimCount::Loop);
        voice->TriggerIdleSoundCheck();
    }
    // Attack range is tested first, so an opponent in range is attacked even from short of the
    // cell. Walking on needs nobody in range, no block and a cell not yet reached.
    if (isEnemyInAttackRange()) {
        animator->SetAnimState(AnimState::Action);
    } else if (!isEnemyInBlockedRange() && !animator->isReached()) {
        LeaveCellCenter();
        animator->SetAnimState(AnimState::Move);
    }
}

void Lobber_A1::TransitionToAction() {
    if (animator->ConsumeStateChange()) {
        // A throw that was due when the last attack ended is not carried into this one.
        _isAttackEvent = false;
        animator->PlayAnimation(Anim::melonpult_ready_attack, AnimCount::Loop);
    }
    if (_isAttackEvent) {
        _isAttackEvent = false;
        // The target is looked up at the moment of the throw, not when the attack began, so the
        // melon goes to whoever is nearest now. The result goes into the list unchecked, null
        // included.
        _targets.assign(1, combat->GetNearestTargetInAttackRange());
        eventManager->NotifyOnAttackStart(_targets, stats->AttackFloating());
        NotifyAction(Common::CharacterAction::Threw, _targets[0], 1);
        // A tick that throws never changes state; whether to go on is decided on the next one.
        return;
    }
    // Leaving for the cell comes before attacking on. After that the loop runs while an opponent
    // is in range, and a character at its cell goes idle once nobody is.
    if (!isEnemyInBlockedRange() && !animator->isReached()) {
        LeaveCellCenter();
        animator->SetAnimState(AnimState::Move);
    } else if (isEnemyInAttackRange()) {
        return;
    } else if (animator->isReached()) {
        animator->MoveStop();
        animator->SetAnimState(AnimState::Idle);
    }
}

// The builder sets up the root from the parts before the Lobber_A1 component is added to it.
void Lobber_A1::BuildTemplate(Engine::Node& root) {
    Common::CharacterTemplateBuilder::Parts parts;
    parts.side = Common::CharacterType::Ally;
    parts.skeletonPath = "skeletons/Lobber_A1";
    Common::CharacterTemplateBuilder::Build(root, parts);
    auto* lobber = root.Add<Lobber_A1>();
    lobber->attackTargetLayer = Engine::Layers::Index("Ally");  // its own layer until its first frame
}

}  // namespace Characters::Allies
