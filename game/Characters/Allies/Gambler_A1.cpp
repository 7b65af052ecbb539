/*
 * Drives a card thrower whose bean count doubles as its life: each throw moves the count, and at
 * zero it kills itself. Spawning clones the projectile's effects and listens to the sprite index
 * each one picks. A skeleton event only raises a flag; the next action tick turns it into a throw,
 * so a throw happens in the Action state alone. The throw clears the joker flags, raises the
 * attack-start event and reads the flags straight afterwards, so the cards must report their picks
 * during that event.
 */
#include "Characters/Allies/Gambler_A1.h"

#include <fmt/format.h>

#include "render/Sprites.h"

#include "Characters/Common/CharacterTemplateBuilder.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Common/StatsType.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/BuffController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Characters/Controller/VoiceController.h"
#include "Commons/CustomComponent/SpriteNumber.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/Log.h"
#include "Core/ToolKits/Timer.h"
#include "Items/Projectiles/ProjectileSO.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "Manager/GameManager.h"
#include "UI/Cell.h"
#include "assets/Assets.h"
#include "physics/Layers.h"

namespace Characters::Allies {

using namespace Characters::Controller;
using Commons::Particles::EffectName;

// The list keeps this size for good: each throw overwrites the entries in place, and the Threw
// action reports the size as its count.
Gambler_A1::Gambler_A1() : _targetEnemies(CardsPerThrow, nullptr) {}

// Without a "BeanNumber" child the reference keeps its earlier value.
void Gambler_A1::OnAwake() {
    // Its own bean display, whatever the copy's handle points at.
    if (Engine::Node* beans = GetNode().Child("BeanNumber"))
        beanNumberText = beans->Find<Commons::CustomComponent::SpriteNumber>();
}

void Gambler_A1::OnSpawn() {
    _cards.clear();
    // The asset's effects are shared, so this character binds and listens to clones of its own. If
    // the asset is missing, throws still run, but with no card to report a joker each one costs 5
    // beans.
    if (auto asset = Engine::Assets::Get<Items::Projectiles::ProjectileSO>(projectile)) {
        for (const auto& effect : asset->effects) {
            if (!effect) continue;
            auto copy = effect->Clone();
            copy->ApplyEffect(this);
            copy->OnProjectileSpriteIndexSelected().Add(this, &Gambler_A1::OnProjectileSpriteIndexSelected);
            _cards.push_back(std::move(copy));
        }
    } else {
        Core::ToolKits::Log::Error("{}: 扑克牌投射物 '{}' 读不到，这一次不会出牌", charId, projectile);
    }
    eventManager->OnReceiveDamage.Add(this, &Gambler_A1::OnReceiveDamage);
    // The callback just sets a flag, which keeps the throw out of the animation callback and
    // inside TransitionToAction.
    animator->SetSkeletonEvent(Event::throw_card, [this] { _isAttackEvent = true; });
    _isAttackEvent = false;
    _targetEnemy = {};
    _frameCount = 0;
    animator->SetAnimState(AnimState::Move);
    SetBeanCount(DefaultBeanCount);
}

void Gambler_A1::OnReturn() {
    Ally::OnReturn();
    // The callback captures this character, so it is removed when the life ends; OnSpawn sets it
    // again.
    animator->RemoveSkeletonEvent(Event::throw_card);
    _cards.clear();
    _targetEnemy = {};
}

void Gambler_A1::OnReceiveDamage(Common::Character*, float) {
    animator->PlayMixedAnimation(DefaultAnimName::default_mixed_hit, 1, 1, true);
}

// Null both when there is no target and when the target is not an Enemy.
Common::Enemy* Gambler_A1::TargetEnemy() const { return dynamic_cast<Common::Enemy*>(_targetEnemy.Get()); }

void Gambler_A1::TransitionToMove() {
    if (animator->ConsumeStateChange()) {
        animator->MovePlay();
        animator->PlayAnimation(DefaultAnimName::default_run, AnimCount::Loop);
    }
    // Being blocked is tested before having arrived, so an enemy at the cell leads straight to
    // Action. EnterCellCenter is needed only when the walk was cut short.
    if (isEnemyInBlockedRange()) {
        animator->MoveStop();
        if (!animator->isReached()) EnterCellCenter();
        animator->SetAnimState(AnimState::Action);
    } else if (animator->isReached()) {
        animator->SetAnimState(AnimState::Idle);
    }
}

void Gambler_A1::TransitionToIdle() {
    if (animator->ConsumeStateChange()) {
        animator->PlayAnimation(DefaultAnimName::default_idle, AnimCount::Loop);
        voice->TriggerIdleSoundCheck();
    }
    // Only a successful search leads to Action. On frames without a search this is false, and the
    // character stays idle if it is blocked or has reached its cell, or else walks on.
    if (TryGetNearestEnemy()) {
        animator->SetAnimState(AnimState::Action);
    } else if (!isEnemyInBlockedRange() && !animator->isReached()) {
        LeaveCellCenter();
        animator->SetAnimState(AnimState::Move);
    }
}

void Gambler_A1::TransitionToAction() {
    if (animator->ConsumeStateChange()) {
        _isAttackEvent = false;
        animator->PlayAnimation(Anim::playing_card_attack, AnimCount::Loop);
    }
    // The result is ignored because false can also mean that no search ran this frame; the
    // branches below read _targetEnemy instead.
    TryGetNearestEnemy();
    if (!isEnemyInBlockedRange() && !animator->isReached()) {
        LeaveCellCenter();
        animator->SetAnimState(AnimState::Move);
    } else if (_isAttackEvent) {
        // Cleared before the throw, so one event gives one throw. This branch comes before the
        // switch to Idle, so a due event is used up even when the target is gone.
        _isAttackEvent = false;
        // The enemy may have died since the last search: the cards still fly and skip it.
        if (_targetEnemy.Get()) AttackHandle();
    } else if (!_targetEnemy.Get()) {
        animator->SetAnimState(AnimState::Idle);
    }
}

bool Gambler_A1::TryGetNearestEnemy() {
    // On frames that are skipped, _targetEnemy stays as it was; it is replaced only by a search
    // that gets through the whole list.
    if (!Core::ToolKits::Timer::IsActionFrame(_frameCount, 10)) return false;
    auto* pools = Commons::Tools::PoolManager::Instance();
    if (!pools || pools->ActiveEnemies().empty()) return false;
    const Engine::Vec2 me = position2D();
    const float range = stats->AttRange();  // world units here
    // Squared distances are compared, which saves a root. With a range of 4 the limit is 16: an
    // enemy 3 to the right and 2 up gives 13 and counts, one 4 to the right and 1 up gives 17 and
    // does not.
    const float range2 = range * range;
    Common::Character* best = nullptr;
    float bestD2 = 0;
    for (const auto& h : pools->ActiveEnemies()) {
        auto* e = dynamic_cast<Common::Character*>(h.Get());
        if (!e || e->isDeath() || !e->Selectable() || !e->currentCell) continue;
        const Engine::Vec2 p = e->position2D();
        // Enemies beyond the defense line of their own row are skipped, and so are those level
        // with or behind the thrower.
        if (p.x > Manager::GameManager::GetDefenseLinePositionX(e->Row())) continue;
        if (p.x <= me.x) continue;
        const float d2 = (p.x - me.x) * (p.x - me.x) + (p.y - me.y) * (p.y - me.y);
        if (d2 > range2) continue;
        // With equal distances the later one in the list wins.
        if (!best || d2 <= bestD2) {
            best = e;
            bestD2 = d2;
        }
    }
    _targetEnemy = best ? Engine::Handle<Common::Character>(best) : Engine::Handle<Common::Character>();
    return best != nullptr;
}

void Gambler_A1::AttackHandle() {
    // Must come before the attack-start event, whose listeners set these flags; a joker from the
    // last throw would otherwise win again.
    _hasJoker = _hasBlackJoker = false;
    std::fill(_targetEnemies.begin(), _targetEnemies.end(), _targetEnemy.Get());
    eventManager->NotifyOnAttackStart(_targetEnemies, stats->AttackFloating());
    NotifyAction(Common::CharacterAction::Threw, _targetEnemy.Get(), static_cast<int>(_targetEnemies.size()));
    // The notifications above can end in this character's death; the beans are then left alone.
    if (isDeath()) return;
    auto* effects = Commons::Particles::EffectsManager::Instance();
    const Engine::Vec2 chest = ChestPosition();
    auto play = [&](EffectName name) {
        if (effects) effects->PlayEffect(name, {chest.x, chest.y, 0}, {.followTarget = chestFollower()});
    };
    // Listeners get the signed change, +5 or -5, before the count itself moves.
    NotifyAction(Common::CharacterAction::BeansChanged, nullptr, _hasJoker || _hasBlackJoker ? BeanChangeCount : -BeanChangeCount);
    // Two jokers win the same 5 beans as one, so 10 becomes 15 either way; only the modifier is
    // extra.
    if (_hasJoker && _hasBlackJoker) {
        play(EffectName::Skill_GamblerDoubleJokerCard);
        SetBeanCount(_beanCount + BeanChangeCount);
        // The same modifier each time: the luck stacks for the rest of this life.
        if (luckyBuff) buff->AddBuff(Controller::Buff::DefaultID, luckyBuff, 0);
    } else if (_hasJoker) {
        play(EffectName::Skill_GamblerJokerCard);
        SetBeanCount(_beanCount + BeanChangeCount);
    } else if (_hasBlackJoker) {
        play(EffectName::Skill_GamblerBlackJokerCard);
        SetBeanCount(_beanCount + BeanChangeCount);
    } else {
        SetBeanCount(_beanCount - BeanChangeCount);
    }
}

// The flags only ever go up here, so the same joker drawn twice in one throw counts once. Other
// indices change nothing.
void Gambler_A1::OnProjectileSpriteIndexSelected(int index) {
    if (index == JokerIndex) _hasJoker = true;
    else if (index == BlackJokerIndex) _hasBlackJoker = true;
}

// Negative counts are stored as 0 and shown as "0" without the suffix. From 20, four throws
// without a joker give 15, 10, 5 and 0, and the last one kills the character from inside this
// call.
void Gambler_A1::SetBeanCount(int count) {
    _beanCount = std::max(count, 0);
    if (auto* text = beanNumberText.Get()) text->SetNumber(count < 1 ? std::string("0") : fmt::format("{}万", count));
    if (_beanCount < 1) KillSelf();
}

void Gambler_A1::BuildTemplate(Engine::Node& root) {
    Common::CharacterTemplateBuilder::Parts parts;
    parts.side = Common::CharacterType::Ally;
    parts.skeletonPath = "skeletons/Gambler_A1";
    Common::CharacterTemplateBuilder::Build(root, parts);
    auto* gambler = root.Add<Gambler_A1>();
    gambler->attackTargetLayer = Engine::Layers::Index("Ally");  // its own layer until its first frame
    // The bean count over the head, above the health bar.
    Engine::Node* beans = root.CreateChild("BeanNumber");
    beans->SetLocalPosition({0, parts.barY + 0.35f, 0});
    auto* number = beans->Add<Commons::CustomComponent::SpriteNumber>();
    // Enough for two digits and the suffix, as in "20万".
    number->maxDigits = 3;
    number->size = 0.5f;
    // Glyphs stand for the first character of their sprite's name: "7_bean_digit" draws a 7.
    for (const char* glyph : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "万"})
        if (const Engine::Sprite* s = Engine::Sprites::Find(std::string(glyph) + "_bean_digit"))
            number->numberSprites.push_back(s);
    number->OnTest();
    gambler->beanNumberText = number;
    auto lucky = std::make_shared<Common::BuffModifier>();
    lucky->statsName = std::string(Common::StatsType::CritRate);
    // Added to the crit rate on each double joker, so three of them give 0.15.
    lucky->value = 0.05f;
    lucky->operation = Common::ModifierOperation::Add;
    gambler->luckyBuff = std::move(lucky);
}

}  // namespace Characters::Allies
