#include "Characters/Common/Character.h"

#include "tween/Tween.h"

#include <stdexcept>

#include "Characters/Common/CharacterHealthBar.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/BuffController.h"
#include "Characters/Controller/CharShadowFitter.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EffectsController.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Characters/Controller/VoiceController.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Tools/Const.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/PoolMember.h"
#include "Core/ToolKits/Log.h"
#include "Commons/AnimationCurveData.h"
#include "Items/Cards/CardData.h"
#include "Manager/GameManager.h"
#include "assets/Assets.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "physics/Layers.h"
#include "random/Random.h"
#include "scenes/Scenes.h"

namespace Characters::Common {

using Core::ToolKits::Log;
using namespace Characters::Controller;

Character::Character() = default;

Character::Character(const Character& other)
    : Engine::Component(other),
      Commons::Tools::IPoolable(other),
      rayCollider(other.rayCollider),
      buttonCollider(other.buttonCollider),
      healthBar(other.healthBar),
      shadow(other.shadow),
      meshRenderer(other.meshRenderer),
      attackTargetLayer(other.attackTargetLayer),
      _selectable(other._selectable),
      _chestFollower(other._chestFollower),
      _headFollower(other._headFollower),
      _skeletonNode(other._skeletonNode) {}

Character::~Character() = default;

// ---- creation ---------------------------------------------------------------------------------

void Character::OnCreate() {
    Engine::Node& node = GetNode();
    // 1. Parts of the template, by their authored names.
    _skeletonNode = node.Child("Skeleton");
    meshRenderer = _skeletonNode ? _skeletonNode->FindBelow<Engine::SpriteDrawable>(true) : nullptr;
    if (Engine::Node* n = node.Child("RayCollider")) rayCollider = n->Find<Engine::Collider>();
    if (Engine::Node* n = node.FindPath("HeadFollower/ButtonCollider")) buttonCollider = n->Find<Engine::Collider>();
    _headFollower = node.Child("HeadFollower");
    _chestFollower = node.Child("ChestFollower");
    if (!rayCollider) Log::Warning("{}: 模板缺少 RayCollider", node.Name());
    if (!buttonCollider) Log::Warning("{}: 模板缺少 HeadFollower/ButtonCollider", node.Name());

    // 2 and 3. Controllers, in the order later steps read each other.
    BuildControllers();

    // 4. Depth jitter; enemies sit slightly in front of allies at the same height.
    _zRandomOffset = Engine::Random::Float(-0.001f, 0.001f);
    if (characterType() == CharacterType::Enemy) _zRandomOffset -= 0.1f;

    // 5.
    OnAwake();
}

void Character::BuildControllers() {
    animator = std::make_unique<AnimationController>(*this);
    combat = std::make_unique<CombatController>(*this);
    effector = std::make_unique<EffectsController>(*this);

    StatsController::OwnerHooks hooks;
    Engine::Handle<Character> self(this);
    hooks.name = [self] { return self ? self->GetNode().Name() : std::string(); };
    hooks.statsChanged = [self] { if (self && self->eventManager) self->eventManager->NotifyOnStatsChanged(); };
    hooks.healthChanged = [self] { if (self && self->eventManager) self->eventManager->NotifyOnHealthChanged(); };
    hooks.healthBarFill = [self](float fraction) {
        if (self && self->healthBar) self->healthBar->SetHealthPercent(fraction);
    };
    hooks.healthBarLevel = [self](int level) {
        if (self && self->healthBar) self->healthBar->UpdateLevel(level);
    };
    hooks.cellWidth = [self]() -> std::optional<float> {
        if (!self || !self->currentCell) return std::nullopt;
        return UI::CellManager::GetCellWidth(self->currentCell->row);
    };
    hooks.isAlive = [self] { return self && !self->isDeath(); };
    // The growth curves are the battle's; a character outside a battle (a portrait, a test
    // board) reads the same asset directly, so a spawned character always grows with its level.
    hooks.curves = []() -> const Commons::AnimationCurveData* {
        if (const Manager::GameManager* game = Manager::GameManager::Instance(); game && game->curveDataSO)
            return game->curveDataSO.get();
        return Engine::Assets::Get<Commons::AnimationCurveData>(Commons::AnimationCurveData::AssetPath).get();
    };
    stats = std::make_unique<StatsController>(self, std::move(hooks));
    buff = std::make_unique<BuffController>(*this, *stats);
    voice = std::make_unique<VoiceController>(*this);

    healthBar = GetNode().FindBelow<CharacterHealthBar>(true);
    eventManager = std::make_unique<EventManager>();
    equipManager = std::make_unique<EquipmentManager>(*this);
    shadow = GetNode().FindBelow<CharShadowFitter>(true);
}

// ---- before the first frame ---------------------------------------------------------------------

void Character::Start() {
    switch (characterType()) {
        case CharacterType::Ally: attackTargetLayer = static_cast<int>(Engine::Layers::Mask({"Enemy"})); break;
        case CharacterType::Enemy: attackTargetLayer = static_cast<int>(Engine::Layers::Mask({"Ally"})); break;
        default: throw std::out_of_range("characterType");
    }
    OnStart();
}

// ---- pool life ----------------------------------------------------------------------------------

void Character::Spawn() {
    _inPool = false;
    _selectable = true;
    if (Engine::Node* skeleton = _skeletonNode.Get()) {
        // A flight of the last life (a launch, a carry) must not move the new one's figure.
        Engine::Tweens::KillTarget(skeleton);
        skeleton->SetLocalPosition({0, 0, 0});
    }
    eventManager->RemoveAllEvents();
    combat->Spawn();
    animator->Spawn();
    effector->Spawn();
    voice->Spawn();
    if (CharacterHealthBar* bar = healthBar.Get()) bar->Spawn();
    OnSpawn();
    buff->AddAllBuffCardEffects();
}

void Character::Initialize(const Items::Cards::CardData* data, UI::Cell* cell, Engine::Vec2 position) {
    (void)position;  // the side bases place the character
    if (!data) {
        Log::Error("{}: Initialize 没有角色定义数据", GetNode().Name());
        currentCell = cell;
        return;
    }
    stats->Initialize(*data);
    charId = data->charId;
    charName = data->charName;
    currentCell = cell;
    _characterData = data;
    combat->StatsInitialized();
    animator->StatsInitialized();
    effector->StatsInitialized();
    stats->StatsInitialized();
    buff->StatsInitialized();
    voice->StatsInitialized();
    OnStatsInitialized();
}

void Character::Update() {
    effector->Update();
    if (isDeath()) return;
    if (animator->MoveEnabled()) animator->ProcessMovement();
    // Walking into the house (or home) can end the life: a corpse runs nothing more.
    if (isDeath()) return;
    if (combat->IsRaycasting()) combat->UpdateRaycast();
    buff->CheckAndRemoveExpiredBuffs();
    OnUpdate();
    switch (animator->animState()) {
        case AnimState::Move: TransitionToMove(); break;
        case AnimState::Idle: TransitionToIdle(); break;
        case AnimState::Prepare: TransitionToPrepare(); break;
        case AnimState::Action: TransitionToAction(); break;
        case AnimState::GoBack: TransitionToGoBack(); break;
        case AnimState::Shapeshift: TransitionToShapeshift(); break;
        case AnimState::Death:
        case AnimState::Restrained: break;
    }
    Engine::Node& node = GetNode();
    Engine::Vec3 p = node.Position();
    node.SetPosition({p.x, p.y, p.y * 0.1f + _zRandomOffset});
}

void Character::Return() {
    // The pool returns an object once per life; destruction (the pool's cap, a scene change) comes
    // here again for objects already in their pool, and their life must not be undone twice.
    if (_inPool) return;
    _inPool = true;
    // While the scene is torn down the inventory, the buff store and the sound service may already
    // be gone: only this object's own state is reset then.
    const bool tearingDown = Engine::Scenes::IsTearingDown();
    if (!tearingDown) equipManager->RemoveAllEquip();
    animator->Return();
    effector->Return();
    stats->Return();
    voice->ReturnVoiceProbability();
    if (CharacterHealthBar* bar = healthBar.Get()) bar->Return();
    currentCell.Reset();
    OnReturn();
    if (!tearingDown) buff->RemoveAllBuffCardEffects();
    buff->Return();
}

void Character::OnDestroying() { Return(); }

void Character::ReturnToPool() {
    auto* pools = Commons::Tools::PoolManager::Instance();
    if (pools && GetNode().Find<Commons::Tools::PoolMember>()) {
        pools->Recycle(this);
        return;
    }
    // Not from a pool (or the pools are gone): retire it in place, as the pool would.
    GetNode().Activate(false);
    Return();
}

// ---- death --------------------------------------------------------------------------------------

void Character::SetColliderEnable(bool enable) {
    if (Engine::Collider* c = rayCollider.Get()) c->SetEnabled(enable);
    if (Engine::Collider* c = buttonCollider.Get()) c->SetEnabled(enable);
}

void Character::KillSelf() {
    if (isDeath()) return;
    AttackInfo info;
    info.Damage = stats->MaxHealth();
    info.IsCrit = false;
    info.IsRealDamage = true;
    info.IsSecondaryDamage = true;
    combat->ReceiveDamage(info);
}

void Character::HandleDeath(bool hasAnimation, bool isNaturalDeath) {
    // A character dies once per life: a late hit on a corpse, or on an object already back in its
    // pool, would drop again, free its cell again and carry lost health into the next life.
    if (isDeath() || _inPool || !GetNode().IsActive()) return;

    combat->StopRaycasting();
    combat->isDeath = true;
    SetColliderEnable(false);
    animator->MoveStop();
    animator->SetAnimState(AnimState::Death);

    if (characterType() == CharacterType::Ally) {
        // An ally walking home gave its cell up when it was sent back.
        if (UI::Cell* cell = currentCell.Get()) cell->RemoveCardOnCell();
        else if (!animator->IsReturnToSpawnPoint()) Log::Warning("currentCell is null");
        if (isNaturalDeath)
            if (auto* effects = Commons::Particles::EffectsManager::Instance()) {
                Commons::Particles::EffectParams where;
                where.sortingLayerName = "Character";
                effects->PlayEffect(Commons::Particles::EffectName::UI_CharacterDeath, GetNode().Position(), where);
            }
    }

    if (hasAnimation) {
        // The callback lives on this character's own skeleton, which is cleared on return and
        // destroyed with it, so it can hold the character itself (and stays small enough not to
        // allocate each time it is stored or called).
        bool registered = animator->PlayAnimation(GetDeathAnimationName(), AnimCount::Once,
                                                  [this] { effector->FadeOut(1); });
        // The same animation already running registers no callback; the corpse must still fade
        // out and go back to its pool.
        if (!registered) effector->FadeOut(1);
    } else {
        ReturnToPool();
    }

    OnDeath();
    eventManager->NotifyOnDeath(isNaturalDeath);
}

void Character::DestroyCharacter(float delay) {
    (void)delay;  // callers pass 0
    HandleDeath(false, false);
}

// ---- derived ------------------------------------------------------------------------------------

bool Character::isEnemyInBlockedRange() const {
    return combat->targetDistanceCellUnit() < Commons::Tools::Const::CharBlockedRange;
}

bool Character::isEnemyInAttackRange() const {
    return combat->targetIsInHitLine() && combat->targetDistanceCellUnit() <= stats->AttRange();
}

Engine::Vec3 Character::HeadPosition() const {
    const Engine::Node* head = _headFollower.Get();
    return head ? head->Position() : GetNode().Position();
}

void Character::HeadPosition(Engine::Vec3 point) { GetNode().Translate(point - HeadPosition()); }

Engine::Vec2 Character::ChestPosition() const {
    const Engine::Node* chest = _chestFollower.Get();
    return (chest ? chest->Position() : GetNode().Position()).xy();
}

Engine::Vec2 Character::ShadowPosition() const {
    if (const Controller::CharShadowFitter* s = shadow.Get())
        if (const Engine::Node* parent = s->GetNode().Parent()) return parent->Position().xy();
    return position2D();
}

Engine::Vec2 Character::position2D() const { return GetNode().Position().xy(); }

bool Character::isDeath() const { return combat && combat->isDeath; }

bool Character::Selectable() const { return !isDeath() && _selectable; }

void Character::Selectable(bool value) {
    // A corpse stays untouchable: turning its colliders back on would let rays hit it again.
    if (value && isDeath()) return;
    // An ally sent home stays out of reach until it is back in the house.
    if (value && animator && animator->IsReturnToSpawnPoint()) return;
    _selectable = value;
    SetColliderEnable(value);
}

int Character::Row() const {
    if (const UI::Cell* cell = currentCell.Get()) return cell->row;
    return UI::CellManager::PositionToRow(GetNode().Position());
}

}  // namespace Characters::Common
