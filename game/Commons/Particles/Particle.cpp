#include "Commons/Particles/Particle.h"

#include "Commons/Particles/EffectsManager.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/PoolMember.h"
#include "Core/ToolKits/Log.h"
#include "assets/Assets.h"
#include "assets/Templates.h"
#include "particles/ParticleEffect.h"
#include "render/DrawGroup.h"

namespace Commons::Particles {

using Core::ToolKits::Log;

namespace {

// The game's part of a particle file: the sound of the effect ("sounds", a group or the id of a
// group of the shared library). The emitters are the engine's part of the same file.
struct ParticleSoundData {
    Commons::Sounds::SoundGroup sounds;
    static void FromJson(const Engine::JsonField& j, ParticleSoundData& out) {
        if (Engine::JsonField s = j["sounds"]; s.Exists()) Commons::Sounds::SoundGroup::FromJson(s, out.sounds);
    }
};

}  // namespace

Particle::~Particle() = default;

Particle* Particle::Template(const std::string& particlePath) {
    if (!Engine::Templates::Contains(particlePath)) {
        auto data = Engine::ParticleEffectData::Load(particlePath);
        if (!data) {
            Log::Error("粒子模板 {} 无法读取", particlePath);
            return nullptr;
        }
        Engine::Templates::Register(particlePath, [particlePath, data](Engine::Node& root) {
            Engine::ParticleEffect::Build(root, *data);
            Particle* p = root.Add<Particle>();
            if (auto s = Engine::Assets::Get<ParticleSoundData>(particlePath)) p->sounds = s->sounds;
        });
    }
    Engine::Node* root = Engine::Templates::Get(particlePath);
    return root ? root->Find<Particle>() : nullptr;
}

Engine::DrawGroup* Particle::SortingGroup() const { return GetNode().Find<Engine::DrawGroup>(); }

void Particle::OnCreate() {
    Engine::Node& node = GetNode();
    Engine::ParticleEffect* fx = node.Find<Engine::ParticleEffect>();
    if (!fx) {
        Log::Error("粒子 {} 上没有粒子系统", node.Name());
        return;
    }
    _particleSystem = fx;
    // The effect reports its end here and stays as it is; this component hands it back.
    fx->playOnActivate = true;
    Engine::DrawGroup* group = node.GetOrAdd<Engine::DrawGroup>();
    group->SetEnabled(true);
    group->SetLayer(DefaultSortingLayer);
    group->order = DefaultSortingOrder;
    // What every later hand-out goes back to: the template's scale, mirror and this sorting.
    fx->SaveAuthored();
    if (!_hooked && !node.IsTemplate()) {
        _hooked = true;
        fx->OnStep().Add(this, &Particle::HandleStep);
        fx->OnStopped().Add(this, &Particle::HandleStopped);
    }
}

void Particle::OnActivate() {
    if (GetNode().IsTemplate()) return;
    // A pooled instance must not keep the last play's mirror, scale or sorting.
    if (Engine::ParticleEffect* fx = System()) fx->RestoreAuthored();
    _followTarget.Reset();
    PlaySounds();
}

void Particle::OnDeactivate() {
    _followTarget.Reset();
    LeaveGrid();
}

void Particle::OnDestroying() { LeaveGrid(); }

void Particle::Follow(Engine::Node* target, Engine::Vec3 position) {
    _followTarget = target;
    _followOffset = target ? position - target->Position() : Engine::Vec3{};
}

void Particle::Reset() {
    if (Engine::ParticleEffect* fx = System()) fx->Restart();
    PlaySounds();
}

void Particle::HandleStep() {
    if (_followTarget.Slot() == 0) return;
    Engine::Node* target = _followTarget.Get();
    // A followed character that died and went back to its pool (or was destroyed) is let go:
    // the effect finishes where it was instead of jumping to the pool's parking place.
    if (!target || !target->IsActive()) {
        _followTarget.Reset();
        return;
    }
    GetNode().SetPosition(target->Position() + _followOffset);
}

void Particle::HandleStopped() {
    LeaveGrid();
    Engine::Handle<Particle> self(this);
    _onFinished.Raise();
    if (!self || GetNode().IsDestroyed() || !GetNode().ActiveFlag()) return;  // a handler took it away
    auto* pools = Commons::Tools::PoolManager::Instance();
    if (pools && GetNode().Find<Commons::Tools::PoolMember>()) pools->Recycle(this);
    else GetNode().Activate(false);  // not from a pool: idle, ready to be activated again
}

void Particle::PlaySounds() const {
    if (sounds.audios.empty()) return;
    if (auto* sm = Commons::Sounds::SoundManager::Instance()) sm->PlaySound(sounds, true);
}

void Particle::LeaveGrid() {
    if (_gridOwner.Slot() == 0) return;
    EffectsManager* owner = _gridOwner.Get();
    _gridOwner.Reset();
    if (owner) owner->Unregister(*this, _gridName, _gridPosition);
}

}  // namespace Commons::Particles
