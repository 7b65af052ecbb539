#pragma once
// The component on every particle template: wraps the engine's particle effect of the same node
// for the effects service. It plays the effect's sound whenever the effect starts or restarts,
// can follow a node while it plays, and when the effect has stopped it tells so (OnFinished) and
// goes back to its pool. Every hand-out starts from the template's own scale, mirror and sorting.
#include <memory>
#include <string>
#include <string_view>

#include "Commons/Particles/EffectName.h"
#include "Commons/Sounds/SoundGroup.h"
#include "Commons/Tools/IPoolable.h"
#include "core/Core.h"
#include "events/Event.h"

#include "particles/ParticleEffect.h"

namespace Engine {
class DrawGroup;
}  // namespace Engine

namespace Commons::Particles {

class EffectsManager;

class Particle : public Engine::Component, public Commons::Tools::IPoolable {
    BF_COMPONENT(Particle)
public:
    // The sorting every effect gets on creation, unless a play asks for another.
    static constexpr std::string_view DefaultSortingLayer = "Character";
    static constexpr int DefaultSortingOrder = 10;

    Particle() = default;
    // A copy keeps the authored sound; registrations, following and pile-up bookkeeping are per object.
    Particle(const Particle& o) : Component(o), sounds(o.sounds) {}
    ~Particle() override;

    // Played whenever the effect starts or restarts.
    Commons::Sounds::SoundGroup sounds;

    // Raised once when the effect has stopped, just before the object goes back to its pool.
    Engine::Event<>& OnFinished() { return _onFinished; }
    // The effect's sorting layer and order.
    Engine::DrawGroup* SortingGroup() const;
    Engine::ParticleEffect* System() const { return _particleSystem.Get(); }

    // Keeps the effect at its present offset from `target` (the offset is `position` minus the
    // target's world position) until it stops, the target goes, or Follow(nullptr, ...).
    void Follow(Engine::Node* target, Engine::Vec3 position);
    Engine::Node* FollowTarget() const { return _followTarget.Get(); }
    // Plays from the start again (time back to 0), with its sound.
    void Reset();

    // A template for a particle file ("particles/Skill_LevelUp"), built once and kept for the run;
    // its node is named after the file. Null (logged) when the file cannot be read.
    static Particle* Template(const std::string& particlePath);

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroying() override;
    void Spawn() override {}
    void Return() override {}

private:
    friend class EffectsManager;
    void HandleStep();
    void HandleStopped();
    void PlaySounds() const;
    void LeaveGrid();

    Engine::Ref<Engine::ParticleEffect> _particleSystem;
    Engine::Handle<Engine::Node> _followTarget;
    Engine::Vec3 _followOffset;
    Engine::Event<> _onFinished;
    bool _hooked = false;
    // Where the effects service registered this play for its pile-up cap (none: not registered).
    Engine::Handle<EffectsManager> _gridOwner;
    EffectName _gridName = EffectName::Skill_CheemsSakura;
    Engine::Vec3 _gridPosition;
};

}  // namespace Commons::Particles
