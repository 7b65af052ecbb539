/*
 * Finds and highlights the character under the pointer, and moves characters that are dropped or
 * thrown. Both motions work out their duration from gravity first and then hand a tween the
 * movement, so the calls return while the character is still in the air. What runs later holds the
 * character by handle and checks that it still exists and is not in its pool before touching it. A
 * dropped character normally walks on after landing, while a launched one is killed at the start
 * of its flight.
 */
#include "Characters/Common/CharacterHelper.h"

#include <algorithm>
#include <cmath>

#include "Characters/Common/Character.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/EffectsController.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/LayerFilter.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "UI/CellManager.h"
#include "physics/Physics.h"
#include "tween/Tween.h"

namespace Characters::Common {

using Controller::AnimCount;
using Controller::AnimState;
using Controller::DefaultAnimName;

namespace {
constexpr float DegToRad = 0.017453292f;
}

std::vector<Engine::Collider*>& CharacterHelper::OverlapResults() {
    // One list serves all callers, so a result has to be used before the next pointer test refills
    // it.
    static std::vector<Engine::Collider*> results;
    return results;
}

Engine::Collider* CharacterHelper::FirstClickableAt(Engine::Vec2 screenPoint) {
    const Engine::Vec2 world = Core::ToolKits::PositionConvert2D::ScreenPointToWorldPoint(screenPoint);
    std::vector<Engine::Collider*>& results = OverlapResults();
    if (Engine::Physics::AtPoint(world, Commons::Tools::LayerFilter::CharacterClickableFilter(), results) == 0)
        return nullptr;
    return results.front();
}

// The old highlight goes off before the new one comes on; in the other order, passing the cached
// character again would leave it dark. A null target just empties the cache.
void CharacterHelper::HighlightCharacter(Character* target, Engine::Handle<Character>& cache) {
    if (Character* cached = cache.Get(); cached && cached->effector) cached->effector->SetHighlight(false);
    cache.Reset();
    if (!target) return;
    if (target->effector) target->effector->SetHighlight(true);
    cache = Engine::Handle<Character>(target);
}

void CharacterHelper::UnhighlightCharacter(Character* target) {
    if (target && target->effector) target->effector->SetHighlight(false);
}

void CharacterHelper::FallCharacter(Character& character, Engine::Vec2 position, Engine::Callback onComplete) {
    Engine::Node* node = &character.GetNode();
    const Engine::Vec3 from = node->Position();
    const Engine::Vec3 to{position.x, position.y, 0};
    // The height fallen is measured on the board's plane: the sorting depth (z) is no distance, and
    // counting it made a short drop look long (a landing sound, a getting-up, a slower fall).
    const float d = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y));
    // From d = g t² / 2: a distance of 4.9 takes 1 second. Sideways travel counts too, so 3 across
    // and 4 down is a distance of 5.
    const float duration = std::sqrt(2 * d / Gravity);
    Engine::Handle<Character> who(&character);
    // onComplete runs first and even if the character is gone. It may itself kill or return the
    // character, which is why the handle is read only afterwards.
    auto land = [who, d, onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
        Character* c = who.Get();
        if (!c || c->IsInPool() || c->isDeath()) return;
        if (d > NoticeableFall) {
            if (auto* sounds = Commons::Sounds::SoundManager::Instance())
                sounds->PlaySound(Commons::Sounds::SoundName::SFX_fall_ground, Commons::Sounds::MixerType::SFX, true);
            c->animator->PlayMixedAnimation(DefaultAnimName::default_get_up, AnimCount::Once, 2, true);
        }
        c->animator->SetAnimState(AnimState::Move);
    };
    // A character already at the point lands at once, so onComplete runs before this call returns.
    if (duration <= 0) {
        node->SetPosition(to);
        land();
        return;
    }
    // Gravity sets only the duration. The cubic ease shapes the path: at half the time an eighth
    // of the distance is covered.
    Engine::Tweens::Animate(Engine::Tweens::Position(node), to, duration)
        .Ease(Engine::Ease::InCubic)
        .Owner(node)
        .OnDone(std::move(land));
}

// A force of 9.8 at 30 degrees rises at 4.9 and is back at its start height after 1 second.
float CharacterHelper::LaunchFlightTime(float force, float angle) {
    const float vy = std::sin(angle * DegToRad) * force;
    return std::max(0.0f, 2 * vy / Gravity);
}

void CharacterHelper::LaunchCharacterToFly(Character& character, float force, float angle, bool) {
    character.Selectable(false);
    character.SetColliderEnable(false);
    character.animator->SetAnimState(AnimState::Restrained);
    character.animator->PlayAnimation(DefaultAnimName::default_launch, AnimCount::Loop);

    // Only the skeleton node flies; the character's own node is not moved by the arc.
    Engine::Node* figure = character.SkeletonNode();
    const float a = angle * DegToRad;
    float vx = std::cos(a) * force;
    const float vy = std::sin(a) * force;
    const float flight = LaunchFlightTime(force, angle);
    if (figure && flight > 0) {
        const Engine::Vec3 p0 = figure->Position();
        // Keep the landing point on the board of the character's row.
        const int row = character.Row();
        // Cell positions are taken as centres, so half a cell is added outside columns 0 and 11 to
        // reach the edges.
        const float half = 0.5f * UI::CellManager::GetCellWidth(row);
        const float left = UI::CellManager::GetCellPosition(row, 0).x - half;
        const float right = UI::CellManager::GetCellPosition(row, 11).x + half;
        if (left < right) {
            // With the right edge at 6, a start at 5 and a speed of 4 for 1 second, the landing at
            // 9 is cut to 6 and the speed becomes 1. The limits are widened to include the start,
            // so a figure already beyond an edge is not pulled back.
            const float landX = std::clamp(p0.x + vx * flight, std::min(left, p0.x), std::max(right, p0.x));
            vx = (landX - p0.x) / flight;
        }
        Engine::Handle<Character> who(&character);
        // The tween's value is the elapsed time, shared by its getter and setter after this call
        // has returned. It has to run linearly, since the arc is computed from it as real seconds.
        auto t = std::make_shared<float>(0.0f);
        Engine::Tweens::To([t] { return *t; },
                                 [t, who, figure, p0, vx, vy](float now) {
                                     *t = now;
                                     Character* c = who.Get();
                                     // Back in its pool the figure belongs to the next life.
                                     if (!c || c->IsInPool()) return;
                                     figure->SetPosition({p0.x + vx * now, p0.y + vy * now - 0.5f * Gravity * now * now, p0.z});
                                 },
                                 flight, flight, figure)
            .Ease(Engine::Ease::Linear);
    }
    // It dies as it leaves: the death animation and the fade run in the air.
    character.KillSelf();
}

}  // namespace Characters::Common
