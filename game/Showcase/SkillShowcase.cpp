/*
 * Runs a demo of projectiles, buffs and counter damage that needs no input. Build creates the
 * stage, the pools and the effect services, then adds a SkillShowcase component; the first Update
 * calls Setup, which makes the templates, spawns the units through the pool and attaches skill
 * effects to them. After that, Update counts down separate timers that announce attacks, apply a
 * buff or deal a hit, and the units' own controllers carry these out. Units are held as handles
 * and looked up again each time a timer needs them. The labels are rewritten every frame from the
 * current stats.
 */
#include "Showcase/SkillShowcase.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/BuffController.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/ProjectileMoveAnimator.h"
#include "Items/Cards/CardData.h"
#include "Items/Projectiles/ProjectileSO.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "Showcase/ShowcaseStage.h"
#include "Showcase/ShowcaseUnit.h"
#include "assets/Assets.h"
#include "log/Log.h"
#include "random/Random.h"
#include "scenes/Scenes.h"
#include "text/FloatingNumber.h"
#include "text/TextDrawable.h"
#include "time/Time.h"

namespace Showcase {

using Characters::Common::AttackInfo;
using Characters::Common::Character;
using Characters::Common::CharacterType;
using Commons::Particles::EffectName;
using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr float kGround = 2.5f;
constexpr float kCardRow = 1.1f, kMelonRow = -0.9f, kBottomRow = -2.9f;
constexpr Engine::Color kInk{0.231f, 0.165f, 0.125f, 1};
constexpr Engine::Color kPaper{1, 0.973f, 0.882f, 1};
constexpr Engine::Color kRed{0.898f, 0.224f, 0.208f, 1};

Items::Cards::CardData Record(const char* id, float attack, float health) {
    Items::Cards::CardData d;
    d.charId = id;
    d.charName = id;
    d.commonStats.attack = attack;
    d.commonStats.health = health;
    d.commonStats.attSpeed = 1;
    d.commonStats.attRange = 3;
    d.commonStats.critRate = 0;
    d.commonStats.critMult = 1.5f;
    d.commonStats.moveSpeed = 1;
    return d;
}

// The records outlive every life of the scene's characters.
const Items::Cards::CardData& ThrowerRecord() {
    // Initialize receives a pointer to this record, so it is a function static with a fixed
    // address. The large health lets the figures take hits of this size for a very long time.
    static const Items::Cards::CardData r = Record("Thrower", 40, 100000);
    return r;
}
const Items::Cards::CardData& TargetRecord() {
    static const Items::Cards::CardData r = Record("Target", 10, 100000);
    return r;
}

// Hands out a clone, so applying it to a unit works on a separate object from the loaded asset's
// effect. A missing asset or an empty effect list is logged and gives null, which callers use to
// skip that part of the demo.
std::shared_ptr<Items::SkillEffects::ProjectileEffect> FirstEffect(const char* path) {
    auto asset = Engine::Assets::Get<Items::Projectiles::ProjectileSO>(path);
    if (!asset || asset->effects.empty()) {
        Engine::Log::Error("SkillShowcase: {} 没有技能效果", path);
        return nullptr;
    }
    return asset->effects[0]->Clone();
}

}  // namespace

void SkillShowcase::Build() {
    // A fixed seed: every run (and every screenshot of it) throws the same way.
    Engine::Random::Seed(14);
    ShowcaseStage::Build(4.0f, kGround);
    ShowcaseStage::Label("技能、投射物与增益", {0, 3.35f, 0}, 0.42f, kInk);

    Engine::Node* services = Engine::Node::CreateRoot("Services");
    // The pool and its parent nodes are in place before the SkillShowcase component is added,
    // because Place gets the pool through Instance().
    auto* pools = services->Add<Commons::Tools::PoolManager>();
    pools->allyUnits = Engine::Node::CreateRoot("AllyUnits");
    pools->enemyUnits = Engine::Node::CreateRoot("EnemyUnits");
    pools->projectiles = Engine::Node::CreateRoot("Projectiles");
    pools->particleSystems = Engine::Node::CreateRoot("Particles");
    Engine::Node::CreateRoot("EffectsManager")->Add<Commons::Particles::EffectsManager>();
    Engine::Node::CreateRoot("ProjectileMoveAnimator")->Add<Commons::Tools::ProjectileMoveAnimator>();
    // Only the component is created here. The characters appear at its first Update, when Setup
    // runs.
    Engine::Node::CreateRoot("SkillShowcase")->Add<SkillShowcase>();
    Engine::Log::Info("SkillShowcase: scene built");
}

// Spawns a copy of templ from the pool for its side, initializes it and hooks up its damage
// numbers. Returns null if the pool gives nothing.
ShowcaseUnit* SkillShowcase::Place(ShowcaseUnit* templ, Vec2 at, float health) {
    auto* pools = Commons::Tools::PoolManager::Instance();
    const Commons::Tools::PoolType type =
        templ->side == CharacterType::Ally ? Commons::Tools::PoolType::Ally : Commons::Tools::PoolType::Enemy;
    ShowcaseUnit* u = pools->Spawn(templ, type, at);
    if (!u) return nullptr;
    // The health argument only selects a record and is not itself the unit's health: an ally
    // placed with 100000 gets the thrower's record with attack 40, while an enemy placed with 1
    // gets the target's record, whose health is also 100000.
    u->Initialize(health > 1000 && templ->side == CharacterType::Ally ? &ThrowerRecord() : &TargetRecord(), nullptr, at);
    // Adds the depth that the 2D position lacks, a tenth of the height: the bottom row at y -2.9
    // gets z -0.29.
    u->GetNode().SetPosition({at.x, at.y, at.y * 0.1f});
    u->animator->SetAnimState(Characters::Controller::AnimState::Idle);
    ShowDamageNumbers(u);
    return u;
}

// Works out each hit as the difference between the health lost now and the amount seen at the
// previous change. That amount lives behind a shared pointer, so it persists between calls and is
// shared by any copies of the callback. Place calls this after Initialize, so counting starts from
// the initialized health.
void SkillShowcase::ShowDamageNumbers(ShowcaseUnit* unit) {
    // The battle's floating damage texts are not in this scene: a number rises wherever health drops.
    auto lost = std::make_shared<float>(unit->stats->LostHealth());
    Engine::Handle<ShowcaseUnit> who(unit);
    // Copied into a local so that the callback captures the handle itself and does not depend on
    // this component.
    Engine::Handle<Engine::Node> tmpl = _numberTemplate;
    unit->eventManager->OnHealthChanged.Add([who, lost, tmpl] {
        ShowcaseUnit* u = who.Get();
        Engine::Node* t = tmpl.Get();
        if (!u || !t) return;
        const float now = u->stats->LostHealth();
        const float hit = now - *lost;
        *lost = now;
        // The stored amount is already updated, so losses of 0.5 or less are dropped, not saved
        // up: three losses of 0.4 show nothing. Healing makes hit negative and also ends here. A
        // loss going from 40 to 55.3 shows 15.
        if (hit <= 0.5f) return;
        if (auto* n = t->Find<Engine::FloatingNumber>())
            n->Spawn(u->HeadPosition() + Vec3{Engine::Random::Float(-0.15f, 0.15f), 0.1f, 0}, std::round(hit), kRed);
    });
}

void SkillShowcase::Setup() {
    // Set before the work starts, so Setup runs once even when an asset below is missing.
    _ready = true;
    Engine::Node* numberRoot = Engine::Node::CreateTemplateRoot("DamageNumber");
    numberRoot->Add<Engine::FloatingNumber>();
    auto* numberText = numberRoot->Add<Engine::TextDrawable>();
    numberText->Style().size = 0.36f;
    numberText->Style().alignH = Engine::TextAlignH::Center;
    numberText->Style().alignV = Engine::TextAlignV::Middle;
    numberText->Style().wrap = false;
    numberText->SetLayer("Foreground");
    numberText->order = 100;
    // Has to be stored before the first Place: each unit's callback copies this handle when the
    // unit is spawned, and an empty one would keep its numbers from ever showing.
    _numberTemplate = numberRoot->GetHandle();

    ShowcaseUnit* allyTemplate = ShowcaseUnit::BuildTemplate(CharacterType::Ally, {1, 1, 1, 1});
    ShowcaseUnit* goldTemplate = ShowcaseUnit::BuildTemplate(CharacterType::Ally, {1, 0.85f, 0.45f, 1});
    ShowcaseUnit* targetTemplate = ShowcaseUnit::BuildTemplate(CharacterType::Enemy, {1, 1, 1, 1});

    // Cards: one thrower, a row of five targets.
    _gambler = Place(goldTemplate, {-5.6f, kCardRow}, 100000);
    // Puts the targets at x 0.9, 2.1, 3.3, 4.5 and 5.7.
    for (int i = 0; i < 5; ++i) _cardTargets.emplace_back(Place(targetTemplate, {0.9f + 1.2f * float(i), kCardRow}, 1));
    ShowcaseStage::Label("纸牌 ×17：追踪曲线", {-2.4f, kCardRow + 0.9f, 0}, 0.24f, kPaper);

    // Melon: a thrower, a walking target between two that stand.
    _lobber = Place(allyTemplate, {-5.6f, kMelonRow}, 100000);
    _walker = Place(targetTemplate, {2.8f, kMelonRow}, 1);
    // The two standing neighbours are not stored, because the attack notification in Update names
    // only the walker.
    Place(targetTemplate, {2.0f, kMelonRow}, 1);
    Place(targetTemplate, {3.6f, kMelonRow}, 1);
    ShowcaseStage::Label("西瓜：追踪抛物线，范围伤害随距离衰减", {-2.4f, kMelonRow + 1.25f, 0}, 0.24f, kPaper);

    // A timed buff with its aura, and a counter charm struck by an enemy.
    _auraUnit = Place(allyTemplate, {-4.6f, kBottomRow}, 100000);
    _auraLabel = ShowcaseStage::Label("", {-3.8f, kBottomRow - 0.45f, 0}, 0.24f, kPaper)->GetHandle();
    _wearer = Place(allyTemplate, {1.6f, kBottomRow}, 100000);
    _striker = Place(targetTemplate, {3.0f, kBottomRow}, 1);
    _counterLabel = ShowcaseStage::Label("", {2.6f, kBottomRow - 0.45f, 0}, 0.24f, kPaper)->GetHandle();

    if (auto melon = FirstEffect("SO/Projectiles/MelonProjectile")) {
        melon->ApplyEffect(_lobber.Get());
        // The list shares ownership, so the effect stays alive at least as long as this component
        // holds it.
        _effects.push_back(melon);
    }
    if (auto cards = FirstEffect("SO/Projectiles/CardProjectile")) {
        cards->ApplyEffect(_gambler.Get());
        _effects.push_back(cards);
    }
    if (auto thorns = Engine::Assets::Get<Items::SkillEffects::ProjectileEffect>("SO/SkillEffects/equip_thorns")) {
        // This asset is an effect itself, not a projectile with a list of effects, and it reaches
        // its wearer through the buff controller instead of ApplyEffect.
        auto mine = thorns->Clone();
        ShowcaseUnit* wearer = _wearer.Get();
        wearer->buff->AddSkillEffect(mine, false);
        _effects.push_back(mine);
    }
    RefreshAuraLabel();
}

// Updates both labels, but returns before either if the buffed unit or its label no longer exists.
void SkillShowcase::RefreshAuraLabel() {
    ShowcaseUnit* u = _auraUnit.Get();
    Engine::Node* label = _auraLabel.Get();
    if (!u || !label) return;
    std::string text;
    // A null expiry means the buff is not running and selects the second text. Clamping at zero
    // keeps a negative remaining time off the label.
    if (const auto* expiry = u->buff->ExpiryOf(AuraBuffId))
        text = fmt::format("增益：攻击力 {:.0f}（剩余 {:.1f} 秒）", u->stats->AttackOrigin(),
                           std::max(0.0, expiry->time - Engine::Time::Now()));
    else
        text = fmt::format("攻击力 {:.0f}（增益已结束）", u->stats->AttackOrigin());
    label->Find<Engine::TextDrawable>()->SetText(text);
    if (Engine::Node* c = _counterLabel.Get())
        c->Find<Engine::TextDrawable>()->SetText(fmt::format("荆棘护符：受击 30% 反弹（已反弹 {} 次）", _counters));
}

void SkillShowcase::Update() {
    if (!_ready) Setup();
    const float dt = Engine::Time::Dt();
    const double now = Engine::Time::Now();

    // The melon's target walks to and fro between its neighbours.
    if (ShowcaseUnit* w = _walker.Get()) {
        // Swings between x 1.7 and 3.9, slightly past the neighbours at 2.0 and 3.6, with a full
        // cycle of about 7 seconds. The position is set directly, without the unit's own movement.
        const float x = 2.8f + 1.1f * std::sin(float(now) * 0.9f);
        w->GetNode().SetPosition({x, kMelonRow, kMelonRow * 0.1f});
    }

    // Adding the period instead of resetting to it carries the overshoot along, so the rhythm does
    // not drift with the frame rate: a timer at -0.006 becomes 2.494. The card, buff and strike
    // timers work the same way, each firing at most once per frame.
    if ((_melonTimer -= dt) <= 0) {
        _melonTimer += MelonPeriod;
        if (ShowcaseUnit* l = _lobber.Get())
            if (ShowcaseUnit* w = _walker.Get()) l->eventManager->NotifyOnAttackStart({w}, l->stats->AttackFloating());
    }
    if ((_cardTimer -= dt) <= 0) {
        _cardTimer += CardPeriod;
        if (ShowcaseUnit* g = _gambler.Get()) {
            std::vector<Character*> targets;
            // Deals 17 entries round five targets: 17 = 5 * 3 + 2, so the first two are listed
            // four times and the others three. A target that is gone is left out, which shortens
            // the list.
            for (int i = 0; i < 17; ++i)
                if (ShowcaseUnit* t = _cardTargets[size_t(i) % _cardTargets.size()].Get()) targets.push_back(t);
            g->eventManager->NotifyOnAttackStart(targets, g->stats->AttackFloating());
        }
    }
    if ((_auraTimer -= dt) <= 0) {
        // With a period of 6 seconds and a duration of 3, the buff is on for about half of each
        // cycle, so the label shows both of its texts.
        _auraTimer += AuraPeriod;
        if (ShowcaseUnit* u = _auraUnit.Get())
            u->buff->AddBuff(AuraBuffId, std::string(Characters::Common::StatsType::Attack), 15, AuraDuration,
                             Characters::Common::ModifierOperation::Add);
        // Makes the check below play the aura in the same frame in which the buff is added.
        _auraParticleTimer = 0;
    }
    // The aura shows for as long as the buff lasts.
    if (ShowcaseUnit* u = _auraUnit.Get())
        if (u->buff->ContainsBuff(AuraBuffId) && (_auraParticleTimer -= dt) <= 0) {
            // Repeats the effect about every 0.6 seconds. The countdown sits behind the buff
            // check, so it stands still while the buff is off.
            _auraParticleTimer = 0.6f;
            if (auto* fx = Commons::Particles::EffectsManager::Instance()) {
                Commons::Particles::EffectParams p;
                p.followTarget = &u->GetNode();
                p.sortingLayerName = "Character";
                const Vec2 chest = u->ChestPosition();
                fx->PlayEffect(EffectName::Skill_BardGuitarBuff, {chest.x, chest.y, 0}, p);
            }
        }
    if ((_strikeTimer -= dt) <= 0) {
        _strikeTimer += StrikePeriod;
        ShowcaseUnit* s = _striker.Get();
        ShowcaseUnit* w = _wearer.Get();
        if (s && w) {
            // A counter is recognized by the striker losing health during ReceiveDamage, so only
            // damage dealt back before that call returns is counted.
            const float before = s->stats->LostHealth();
            AttackInfo hit;
            hit.Attacker = Engine::Handle<Character>(s);
            hit.Damage = 30;
            w->combat->ReceiveDamage(hit);
            if (s->stats->LostHealth() > before) ++_counters;
        }
    }
    RefreshAuraLabel();
}

BF_REGISTER_SCENE(SkillShowcase::kSceneName, &SkillShowcase::Build);

}  // namespace Showcase
