/*
 * Simulates the particles of one emitter and turns them into quads. Restart arms it; each Step
 * then ages and moves the living particles, works out which stretch of emitter time has passed,
 * and calls Spawn for the rate and the bursts in it. AppendQuads only reads the result, evaluating
 * the over-life curves from each particle's age. Local-space particles stay in node coordinates
 * until they are drawn, while world-space ones are converted once, at spawn. All randomness comes
 * from the generator passed in, so the order of draws is part of a seeded result.
 */
#include "particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/Sprites.h"

namespace Engine {

namespace {
// Equal bounds use up no random number, so turning a fixed value into a range shifts the draws of
// everything spawned later.
float Pick(Pcg32& r, FloatRange range) { return range.min == range.max ? range.min : r.Range(range.min, range.max); }
// The uniform part of a node's world scale (shape, size and speed follow it).
float UniformScale(const Node& n) {
    // Signs are dropped and the axes averaged: a scale of (2, -1) gives 1.5.
    const Vec3 s = n.WorldScale();
    return 0.5f * (std::abs(s.x) + std::abs(s.y));
}
}  // namespace

void ParticleEmitter::Restart() {
    _particles.clear();
    _time = 0;
    _spawnCarry = 0;
    // Without data the emitter stays idle and does not count as alive, so it cannot keep its
    // effect running.
    _emitting = _data != nullptr;
}

void ParticleEmitter::StopEmitting() { _emitting = false; }

void ParticleEmitter::Clear() {
    _particles.clear();
    _emitting = false;
    _time = 0;
    _spawnCarry = 0;
}

void ParticleEmitter::Spawn(int count, Pcg32& r, float xSign, float scale) {
    const EmitterData& d = *_data;
    const Node& node = GetNode();
    // The whole budget at once: a pooled effect keeps it, so replays never grow the list again.
    if (count > 0 && _particles.capacity() < size_t(d.maxParticles)) _particles.reserve(size_t(d.maxParticles));
    // Particles beyond maxParticles are dropped, not owed: the caller has already taken them off
    // the carry.
    for (int i = 0; i < count && int(_particles.size()) < d.maxParticles; ++i) {
        Particle p;
        Vec2 pos = d.offset;
        Vec2 dir{0, 1};
        switch (d.shape) {
            case EmitterShape::Point: {
                const float a = r.Range(0, 360) * Deg2Rad;
                dir = {std::cos(a), std::sin(a)};
                break;
            }
            case EmitterShape::Circle: {
                const float a = r.Range(0, 360) * Deg2Rad;
                dir = {std::cos(a), std::sin(a)};
                // The square root spreads particles evenly over the area. A draw of 0.25 lands at
                // half the radius, and the inner half-radius disc holds a quarter of the area.
                pos += dir * (d.radius * std::sqrt(r.Unit()));
                break;
            }
            case EmitterShape::Cone: {
                // With direction 90 and angle 25 the heading falls between 65 and 115 degrees.
                const float a = (d.direction + r.Range(-d.angle, d.angle)) * Deg2Rad;
                dir = {std::cos(a), std::sin(a)};
                // The radius widens the base along local x only, whatever the direction.
                pos += Vec2{r.Range(-d.radius, d.radius), 0};
                break;
            }
            case EmitterShape::Box:
                pos += Vec2{r.Range(-0.5f, 0.5f) * d.box.x, r.Range(-0.5f, 0.5f) * d.box.y};
                dir = {std::cos(d.direction * Deg2Rad), std::sin(d.direction * Deg2Rad)};
                break;
        }
        // A mirrored effect (negative z scale) spawns to the other side and flies the other way.
        pos.x *= xSign;
        dir.x *= xSign;
        p.velocity = dir * Pick(r, d.speed);
        p.position = pos;
        if (d.space == SimulationSpace::World) {
            const Vec3 w = node.LocalToWorld({pos.x, pos.y, 0});
            const Vec3 o = node.LocalToWorld({0, 0, 0});
            // Subtracting the mapped origin removes the node's translation, leaving rotation and
            // scale. For a node at (5, 0) with scale 2, velocity (1, 0) maps to (7, 0), less (5,
            // 0), which is (2, 0).
            const Vec3 v = node.LocalToWorld({p.velocity.x, p.velocity.y, 0}) - o;
            p.position = {w.x, w.y};
            p.velocity = {v.x, v.y};
        }
        p.life = Pick(r, d.lifetime);
        // Scaled here for both spaces, because AppendQuads passes only the centre through the
        // node. Living particles keep their size if the node's scale changes later.
        p.size = Pick(r, d.size) * scale;
        p.rotation = Pick(r, d.rotation) * xSign;
        p.spin = Pick(r, d.spin) * xSign;
        p.color = d.startColor == d.startColorAlt ? d.startColor : Lerp(d.startColor, d.startColorAlt, r.Unit());
        _particles.push_back(p);
    }
}

void ParticleEmitter::Step(float dt, Pcg32& r) {
    if (!_data) return;
    const EmitterData& d = *_data;
    const Node& node = GetNode();
    const float xSign = node.WorldScale().z < 0 ? -1.f : 1.f;
    const float scale = UniformScale(node);

    // Age and move what exists first, so a particle spawned this step starts at age 0.
    const float keep = std::max(0.f, 1 - d.drag * dt);
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.age += dt;
        if (p.age >= p.life) {
            // Fills the gap with the last particle and looks at index i again. This is cheap, but
            // the list, and with it the drawing order, does not stay in spawn order.
            _particles[i] = _particles.back();
            _particles.pop_back();
            continue;
        }
        // Local particles get the node's scale when drawn, so only world-space gravity is scaled
        // here.
        p.velocity.y -= d.gravity * dt * (d.space == SimulationSpace::World ? scale : 1.f);
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        ++i;
    }

    if (!_emitting) return;
    const float prev = _time;
    _time += dt;
    const float t0 = prev - d.startDelay, t1 = _time - d.startDelay;
    if (t1 < 0) return;
    const float cycle = d.duration;
    // Emission window of this step in emitter time, cycle by cycle for looping emitters.
    auto emitSpan = [&](float from, float to) {
        if (to <= from) return;
        // The fraction carries over between steps. At rate 10 and 0.016 s a step adds 0.16, so the
        // first particle comes on the seventh step (1.12) and 0.12 remains.
        _spawnCarry += d.rate * (to - from);
        const int n = int(_spawnCarry);
        _spawnCarry -= float(n);
        Spawn(n, r, xSign, scale);
    };
    auto bursts = [&](float from, float to, bool inclusive) {
        // The window leaves out `from` and includes `to`, so a burst on the edge between two steps
        // does not fire in both. `inclusive` lets in a burst at the very start, such as time 0.
        for (const Burst& b : d.bursts)
            if ((b.time > from || (inclusive && b.time == from)) && b.time <= to) Spawn(b.count, r, xSign, scale);
    };
    const float from = std::max(0.f, t0);
    const bool firstStep = t0 < 0 || prev == 0;
    // A duration of 0 takes this path even when looping: the bursts at time 0 fire and emission
    // ends.
    if (!d.loop || cycle <= 0) {
        const float to = std::min(t1, cycle);
        emitSpan(from, to);
        bursts(from, to, firstStep);
        if (t1 >= cycle) _emitting = false;
        return;
    }
    // Cycle by cycle, with an integer cycle index so rounding never stalls on a wrap.
    int k = int(std::floor(from / cycle));
    if (from >= float(k + 1) * cycle) ++k;
    float a = from;
    bool inclusive = firstStep;
    // At most 64 cycles are played per step; with a duration of 0.01 that covers 0.64 s, and the
    // rest of a longer step is skipped.
    for (int guard = 0; guard < 64 && a < t1; ++guard, ++k) {
        const float base = float(k) * cycle;
        const float b = std::min(t1, base + cycle);
        emitSpan(a, b);
        // With duration 1, a step from 0.9 to 1.2 covers 0.9 to 1.0 of one cycle and 0 to 0.2 of
        // the next, whose time-0 bursts fire. If the last step ended exactly on the wrap, a equals
        // base and those bursts fire now.
        bursts(std::max(0.f, a - base), b - base, inclusive || a <= base);
        inclusive = true;
        a = b;
    }
}

const Sprite* ParticleEmitter::FrameSprite(size_t frame) const {
    // Names are looked up once, at the first call, so the data has to be set before then. An empty
    // name keeps its slot as null, so indices still match the data's frames.
    if (!_framesResolved) {
        _framesResolved = true;
        _frames.clear();
        if (_data)
            for (const std::string& n : _data->frames) _frames.push_back(n.empty() ? nullptr : Sprites::Get(n));
    }
    if (_frames.empty()) return nullptr;
    return _frames[std::min(frame, _frames.size() - 1)];
}

void ParticleEmitter::AppendQuads(DrawList& out, uint32_t& base) const {
    if (!_data || _particles.empty()) return;
    const EmitterData& d = *_data;
    const Node& node = GetNode();
    const bool local = d.space == SimulationSpace::Local;
    const float z = node.Position().z;
    const size_t frames = std::max<size_t>(1, d.frames.size());
    // A mirrored effect shows its pictures mirrored too: a sword arc must open the other way.
    const bool mirrored = node.WorldScale().z < 0;
    for (const Particle& p : _particles) {
        const float t = p.life > 0 ? Clamp01(p.age / p.life) : 1.f;
        // With four frames, t 0.6 gives index 2; t 1 would give 4 and is held at 3.
        const Sprite* s = FrameSprite(std::min(frames - 1, size_t(t * float(frames))));
        Vec4 uv{0, 0, 1, 1};
        float aspect = 1;
        if (s) {
            uv = s->uv;
            if (s->pixelSize.y > 0) aspect = s->pixelSize.x / s->pixelSize.y;
        }
        if (mirrored) std::swap(uv.x, uv.z);
        Color c = p.color * d.colorOverLife.At(t);
        c.a *= d.alphaOverLife.At(t);
        const float size = p.size * d.sizeOverLife.At(t);
        // The size is the height and the width follows the sprite: a 64x32 picture at size 0.2 is
        // drawn 0.4 wide.
        const float hy = 0.5f * size, hx = hy * aspect;
        Vec2 centre = p.position;
        // Only the centre passes through the node, so the node's rotation moves the particles
        // around but does not turn their quads.
        if (local) {
            const Vec3 w = node.LocalToWorld({centre.x, centre.y, 0});
            centre = {w.x, w.y};
        }
        const float rad = p.rotation * Deg2Rad;
        const float cs = std::cos(rad), sn = std::sin(rad);
        const Vec2 corners[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
        const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
        for (int k = 0; k < 4; ++k) {
            WorldVertex v;
            const Vec2 q = corners[k];
            v.position = {centre.x + cs * q.x - sn * q.y, centre.y + sn * q.x + cs * q.y, z};
            v.color = c;
            v.uv0 = uvs[k];
            out.Push(v);
        }
        out.PushQuadIndices(base);
        base += 4;
    }
}

}  // namespace Engine
