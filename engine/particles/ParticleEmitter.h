#pragma once
// One emitter of an effect, on a child node of the effect's root: spawns and simulates its
// particles on the CPU. The ParticleEffect on the root drives it and draws it.
#include <memory>
#include <vector>

#include "core/Core.h"
#include "particles/EmitterData.h"
#include "random/Random.h"
#include "render/DrawList.h"

namespace Engine {

struct Sprite;

struct Particle {
    Vec2 position;   // emitter-local (local space) or world units (world space)
    Vec2 velocity;
    float age = 0, life = 1;
    float size = 0.2f;
    float rotation = 0, spin = 0;
    Color color = Color::White();
};

class ParticleEmitter : public Component {
    BF_COMPONENT(ParticleEmitter)
public:
    ParticleEmitter() = default;
    // A copy (pooled clone) starts idle with no particles.
    ParticleEmitter(const ParticleEmitter& o) : Component(o), _data(o._data) {}

    void SetData(std::shared_ptr<const EmitterData> data) { _data = std::move(data); }
    const EmitterData* Data() const { return _data.get(); }

    void Restart();        // time 0, particles cleared, emitting
    void StopEmitting();   // living particles play out
    void Clear();          // idle, no particles
    bool IsEmitting() const { return _emitting; }
    bool IsAlive() const { return _emitting || !_particles.empty(); }
    const std::vector<Particle>& Particles() const { return _particles; }

    // One simulation step. xSign -1 mirrors spawns horizontally; scale is the uniform node scale.
    void Step(float dt, Pcg32& random);
    // Appends this emitter's quads to the open item; `base` counts vertices already in the item.
    void AppendQuads(DrawList& out, uint32_t& base) const;
    // The texture these particles draw with (null: plain white squares).
    const Sprite* FrameSprite(size_t frame) const;

private:
    void Spawn(int count, Pcg32& random, float xSign, float scale);
    std::shared_ptr<const EmitterData> _data;
    std::vector<Particle> _particles;
    float _time = 0;       // since Restart
    float _spawnCarry = 0; // fractional particles owed by the rate
    bool _emitting = false;
    mutable std::vector<const Sprite*> _frames;  // resolved frame sprites
    mutable bool _framesResolved = false;
};

}  // namespace Engine
