/*
 * Runs one character's figure: the main animation on track 0, extra layers above it, the behaviour
 * state and the walk along a path. A state change raises a flag that ConsumeStateChange hands out
 * once, and notifies the event manager. MovePlay prepares the path and the step sound, Update
 * consumes the path frame by frame, and arrival is announced through the event manager. Spawn and
 * Return reset the walk, the recorded animation name and the visibility between pool lives. A
 * figure without a skeleton still walks and fades, and its main animations complete at once.
 */
#include "Characters/Controller/AnimationController.h"

#include <cmath>
#include <vector>

#include "Characters/Common/Ally.h"
#include "Characters/Common/Character.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Wasted.h"
#include "Items/Cards/ResistanceType.h"
#include "render/SpriteDrawable.h"
#include "time/Time.h"

namespace Characters::Controller {

using Common::Character;
using Common::CharacterType;
using Commons::Sounds::MixerType;
using Commons::Sounds::SoundManager;
using Commons::Sounds::SoundName;

AnimationController::AnimationController(Character& character) : _character(&character) {
    // Room for the longest animation name now, not when a long one (being carried, getting up)
    // is first played in battle.
    _curAnimName.reserve(47);
    skeletonComponent = character.GetNode().FindBelow<Engine::Skeleton>(true);
    if (Engine::Node* figure = character.SkeletonNode()) {
        std::vector<Engine::SpriteDrawable*> drawables;
        // The sprites are kept as handles and resolved at each alpha change, so one destroyed in
        // the meantime is skipped.
        figure->FindAllBelow(drawables, true);
        for (Engine::SpriteDrawable* d : drawables) _figureSprites.emplace_back(d);
    }
}

void AnimationController::Spawn() {
    _stepSound.Reset();
    // Raised by hand, because SetAnimState(Move) returns early if the last life also ended in
    // Move, and ConsumeStateChange would then report no change for the new life.
    _stateChangeFlag = true;
    _isReached = false;
    _isReturnToSpawnPoint = false;
    _animState = AnimState::Move;
    SetSkeletonScaleX(_character->characterType() == CharacterType::Ally ? 1.0f : -1.0f);
    SetSkeletonAlpha(0);
}

void AnimationController::Update() {
    if (_moveEnable) ProcessMovement();
}

void AnimationController::Return() {
    _moveEnable = false;
    _pathList.clear();
    // PlayAnimation refuses the name already recorded, so a leftover name would block the same
    // animation at the start of the next life.
    _curAnimName.clear();
    if (Engine::Skeleton* sk = skeletonComponent.Get()) {
        sk->StopAll();
        sk->Apply(0);
    }
    // The step sound belongs to this life; a pooled character must not keep walking audibly.
    _stepSound.Stop(0);
    _stepSound.Reset();
}

void AnimationController::SetAnimState(AnimState newState) {
    if (newState == _animState) return;
    // A corpse stays dead: any other state would replace its death animation and it would never
    // fade out and go back to its pool.
    if (_character->isDeath() && newState != AnimState::Death) return;
    _animState = newState;
    _stateChangeFlag = true;
    // The state and its flag are set before the listeners run, so a listener that reads
    // animState() gets the new one.
    if (_character->eventManager) _character->eventManager->NotifyOnAnimationChanged(newState);
    if (newState == AnimState::Move) _isReached = false;
}

bool AnimationController::ConsumeStateChange() {
    bool flag = _stateChangeFlag;
    _stateChangeFlag = false;
    return flag;
}

void AnimationController::MovePlay() {
    // On the way back to the spawn point the path was already laid by ReturnToSpawnPoint;
    // generating the usual one here would replace it.
    if (!_isReturnToSpawnPoint) {
        _pathList.clear();
        _character->GenerateMovePath(_pathList);
    }
    _movePointCheck = false;
    _moveEnable = true;
    // One footstep loop at a time: a second MovePlay while walking would otherwise orphan the first.
    _stepSound.Stop(0);
    _stepSound.Reset();
    SoundManager* sounds = SoundManager::Instance();
    if (!sounds) return;
    switch (_character->characterType()) {
        case CharacterType::Ally: _stepSound = sounds->PlaySound(SoundName::SFX_step_run_dirty, MixerType::SFX, true); break;
        case CharacterType::Enemy: _stepSound = sounds->PlaySound(SoundName::SFX_step_walk_dirty, MixerType::SFX, true); break;
        default: break;
    }
}

void AnimationController::MoveStop() {
    _moveEnable = false;
    _stepSound.Stop(0);
    _stepSound.Reset();
}

// Uses up at most one path point per call: what is left of a step at a point is not spent on the
// next one. Removing the last point lets the arrival block below run in the same call. A path that
// is empty from the start arrives on the first call, unless isReached is still set.
void AnimationController::ProcessMovement() {
    Engine::Node& node = _character->GetNode();
    if (!_pathList.empty()) {
        const MovePointInfo& p = _pathList.front();
        if (!_movePointCheck && p.pointName == MovePointName::HouseDoor) {
            _movePointCheck = true;
            if (SoundManager* sounds = SoundManager::Instance())
                sounds->PlaySound(SoundName::SFX_door_open, MixerType::SFX, true);
        }
        const Engine::Vec2 current = node.Position().xy();
        const Engine::Vec2 delta = p.position - current;
        const float d = delta.Length();
        const float step = _character->stats->MoveSpeed() * Engine::Time::Dt();
        // The step never overshoots. At distance 5, speed 2 and a frame of 0.1 s, step is 0.2 and
        // the node covers 0.2 / 5 = 0.04 of delta; at distance 0.1 it lands exactly on the point.
        // The zero test also keeps step / d from dividing by zero.
        Engine::Vec2 next = (d == 0 || d <= step) ? p.position : current + delta * (step / d);
        node.SetPosition({next.x, next.y, 0});
        // The length is squared, so 0.0001 means that a remainder below 0.01 units counts as
        // arrived.
        if ((p.position - next).SqrLength() < 0.0001f) {
            _pathList.pop_front();
            _movePointCheck = false;
        }
    }
    if (_pathList.empty() && !_isReached) {
        // An enemy at the end of its path stands inside the house: the battle is lost. The
        // sequence starts once, however many enemies arrive in the same frame.
        if (_character->characterType() == CharacterType::Enemy)
            if (Commons::Wasted* wasted = Commons::Wasted::Instance()) wasted->Play();
        // Listeners run before the walk is switched off, so a walk started from inside a listener
        // is stopped again by the lines below.
        if (_character->eventManager) _character->eventManager->NotifyOnMoveComplete();
        _moveEnable = false;
        // Keeps the arrival from being announced again until Spawn or a change to Move clears it.
        _isReached = true;
        _stepSound.Stop(0);
        _stepSound.Reset();
    }
}

// False means the request was refused, and the callback is then neither kept nor called. The
// current name is refused even after its animation has ended, because it stays recorded until
// another one replaces it or Return clears it.
bool AnimationController::PlayAnimation(std::string_view animationName, int playCount, Callback completeCallback) {
    if (animationName == _curAnimName) return false;
    // A corpse keeps its death animation: its completion alone starts the fade that hands the
    // character back to its pool.
    if (_character->isDeath() && animationName != _character->GetDeathAnimationName()) return false;
    _curAnimName.assign(animationName);
    // Only an alpha of exactly 0 is raised, so a partly faded figure keeps its value.
    if (_skeletonAlpha == 0) SetSkeletonAlpha(1);
    Engine::Skeleton* sk = skeletonComponent.Get();
    Engine::AnimHandle entry;
    if (sk) {
        entry = sk->Play(0, animationName, playCount == AnimCount::Loop);
        // A play count of 3 gives one Play and two queued repeats, and entry ends as the last of
        // them, which is the one that carries the callback. Loop is 0, so nothing is queued behind
        // a looping entry.
        for (int i = 1; entry && i < playCount; ++i) entry = sk->Queue(0, animationName, false);
    }
    if (!completeCallback) return true;
    if (entry) entry.OnCycle(std::move(completeCallback));
    else completeCallback();  // nothing to play: it ends as it starts
    return true;
}

// Unlike PlayAnimation, this starts over even if the first name is already current, and it leaves
// the alpha alone. A dead character gets an empty entry and its callback is not called. Only the
// first name is recorded, so PlayAnimation refuses that name for the whole sequence.
Engine::AnimHandle AnimationController::PlayAnimations(std::span<const std::string_view> animationNames,
                                                       bool isLoopLast, Callback completeCallback) {
    if (animationNames.empty()) return {};
    if (_character->isDeath()) return {};
    _curAnimName.assign(animationNames.front());
    Engine::Skeleton* sk = skeletonComponent.Get();
    if (!sk) {
        if (completeCallback) completeCallback();
        return {};
    }
    Engine::AnimHandle entry = sk->Play(0, animationNames.front(), false);
    for (size_t i = 1; i < animationNames.size(); ++i) entry = sk->Queue(0, animationNames[i], false);
    // Set after the loop, when entry is the last of the sequence; with a single name that is the
    // first one too.
    entry.SetLoop(isLoopLast);
    if (completeCallback) {
        if (entry) entry.OnCycle(std::move(completeCallback));
        else completeCallback();
    }
    return entry;
}

namespace {
// Once the entry ends, the layer fades out and leaves the main animation alone again.
void FadeOutAfter(Engine::AnimHandle& entry, Engine::Skeleton* sk, int trackIndex) {
    if (!entry) return;
    // The entry belongs to this skeleton: the skeleton outlives every call of its callback.
    entry.OnCycle([sk, trackIndex] { sk->FadeOutTrack(trackIndex, AnimationController::MixedTrackFadeOut); });
}
}  // namespace

// The caller gets the first entry, but the fade hangs on the last: with a count of 2 the layer
// stays until the queued repeat has ended. The recorded name is left alone, so layers do not
// affect the repeat check in PlayAnimation.
Engine::AnimHandle AnimationController::PlayMixedAnimation(std::string_view animationName, int playCount,
                                                           int trackIndex, bool isClearTrack) {
    Engine::Skeleton* sk = skeletonComponent.Get();
    if (!sk) return {};
    Engine::AnimHandle first = sk->Play(trackIndex, animationName, playCount == AnimCount::Loop);
    Engine::AnimHandle last = first;
    for (int i = 1; last && i < playCount; ++i) last = sk->Queue(trackIndex, animationName, false);
    if (playCount != AnimCount::Loop && isClearTrack) FadeOutAfter(last, sk, trackIndex);
    return first;
}

Engine::AnimHandle AnimationController::SetMixedAnimations(std::span<const std::string_view> animationNames,
                                                           bool loopLast, int trackIndex, bool isClearTrack) {
    if (animationNames.empty()) return {};
    Engine::Skeleton* sk = skeletonComponent.Get();
    if (!sk) return {};
    Engine::AnimHandle entry = sk->Play(trackIndex, animationNames.front(), false);
    for (size_t i = 1; i < animationNames.size(); ++i)
        entry = sk->Queue(trackIndex, animationNames[i], loopLast && i + 1 == animationNames.size());
    // A single name never reaches the Queue call that applies loopLast, so its loop flag is set
    // here.
    if (animationNames.size() == 1) entry.SetLoop(loopLast);
    if (!loopLast && isClearTrack) FadeOutAfter(entry, sk, trackIndex);
    return entry;
}

// The removal must come first, since emplace would keep an existing entry and the new connection
// would be lost. An empty action therefore only removes the old handler. The handler compares
// names because it also hears the skeleton's other events.
void AnimationController::SetSkeletonEvent(const std::string& eventName, Callback action) {
    RemoveSkeletonEvent(eventName);
    Engine::Skeleton* sk = skeletonComponent.Get();
    if (!sk || !action) return;
    // Owned by the skeleton component: a destroyed character's handler is never called.
    Engine::Connection c = sk->Events().Add(sk, [eventName, action = std::move(action)](const std::string& name,
                                                                                      const Engine::EventPayload&) {
        if (name == eventName) action();
    });
    _eventHandlers.emplace(eventName, c);
}

void AnimationController::RemoveSkeletonEvent(std::string_view eventName) {
    auto it = _eventHandlers.find(eventName);
    if (it == _eventHandlers.end()) return;
    if (Engine::Skeleton* sk = skeletonComponent.Get()) sk->Events().Remove(it->second);
    // The entry goes even if the skeleton no longer exists, so HasSkeletonEvent reports false
    // afterwards.
    _eventHandlers.erase(it);
}

std::shared_ptr<const Engine::SkeletonData> AnimationController::skeletonDataAsset() const {
    const Engine::Skeleton* sk = skeletonComponent.Get();
    return sk ? sk->Data() : nullptr;
}

float AnimationController::SkeletonDirection() const {
    const Engine::Skeleton* sk = skeletonComponent.Get();
    return sk && sk->Data() && sk->Data()->mirroredAtSetup ? -1.0f : 1.0f;
}

void AnimationController::ReturnToSpawnPoint() {
    auto* ally = dynamic_cast<Common::Ally*>(_character);
    if (!ally || _character->isDeath()) return;
    // The path is read before SetAnimState(Move) clears isReached.
    ally->GenerateReturnToSpawnPointMovePath(_pathList);
    _isReturnToSpawnPoint = true;
    _character->combat->StopRaycasting();
    _character->SetColliderEnable(false);
    SetSkeletonScaleX(-1);  // faces the house
    SetAnimState(AnimState::Move);
    // The callback holds a handle, so it does nothing once the character is gone. The former
    // connection is removed before the new one is added, so a repeated call does not leave two
    // handlers that both destroy the character.
    Engine::Handle<Character> self(_character);
    _character->eventManager->OnMoveComplete.Remove(_returnWalkDone);
    _returnWalkDone = _character->eventManager->OnMoveComplete.Add([self] {
        if (Character* c = self.Get()) c->DestroyCharacter(0);
    });
    _character->currentCell.Reset();
}

void AnimationController::Restrained(bool isRestrain) {
    if (isRestrain) {
        if (_character->isDeath()) return;
        // Resistance is all or nothing here: 0.5 does not weaken the restraint, and only a value
        // above 0.99 prevents it.
        if (_character->stats->TryGetResistance(Items::Cards::ResistanceType::Restrain) > 0.99f) return;
        SetAnimState(AnimState::Restrained);
        MoveStop();
        _character->Selectable(false);
        PlayAnimation(DefaultAnimName::default_restrain, AnimCount::Once);
    } else {
        // A corpse stays untouchable (the setter refuses it too).
        if (_character->isDeath()) return;
        // Release only makes the character selectable again; the state, the animation and the
        // stopped walk stay as they are until something else changes them.
        _character->Selectable(true);
    }
}

void AnimationController::SetSkeletonAlpha(float alpha) {
    // Recorded even when there is nothing to draw, because PlayAnimation tests this value and not
    // the figure.
    _skeletonAlpha = alpha;
    if (Engine::Skeleton* sk = skeletonComponent.Get()) sk->SetAlpha(alpha);
    for (const Engine::Handle<Engine::SpriteDrawable>& h : _figureSprites)
        if (Engine::SpriteDrawable* d = h.Get()) d->color.a = alpha;
}

void AnimationController::SetSkeletonScaleX(float scaleX) {
    if (Engine::Skeleton* sk = skeletonComponent.Get()) {
        sk->SetMirror(scaleX < 0);
        return;
    }
    Engine::Node* skeleton = _character->SkeletonNode();
    if (!skeleton) return;
    Engine::Vec3 s = skeleton->LocalScale();
    // The size is kept and the side comes from scaleX: with s.x = -2, a scaleX of 1 gives 2 and -1
    // gives -2, whatever the facing was before. Pass only 1 or -1, as another factor would
    // multiply the size again on each call.
    skeleton->SetLocalScale({std::fabs(s.x) * scaleX, s.y, s.z});
}

}  // namespace Characters::Controller
