#pragma once
// Authored particle emitters (JSON). An effect file holds one or more emitters; each becomes a
// child node of the effect's root. Field reference: assets/particles/README.md.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/JsonField.h"
#include "core/Math.h"
#include "render/Material.h"

namespace Engine {

struct FloatRange {
    float min = 0, max = 0;
};

// Piecewise-linear curve over a particle's life (t 0..1). Empty reads as 1.
struct LifeCurve {
    std::vector<std::pair<float, float>> keys;
    float At(float t) const;
};
struct LifeGradient {
    std::vector<std::pair<float, Color>> keys;
    Color At(float t) const;
};

enum class EmitterShape { Point, Circle, Cone, Box };
enum class SimulationSpace { Local, World };

struct Burst {
    float time = 0;
    int count = 0;
};

struct EmitterData {
    std::string name = "emitter";
    float duration = 1;
    bool loop = false;
    float startDelay = 0;
    float rate = 10;              // particles per second while emitting
    std::vector<Burst> bursts;
    int maxParticles = 100;
    FloatRange lifetime{1, 1};
    FloatRange speed{1, 1};
    FloatRange size{0.2f, 0.2f};   // world units
    FloatRange rotation{0, 0};     // degrees at spawn
    FloatRange spin{0, 0};         // degrees per second
    Color startColor = Color::White();
    Color startColorAlt = Color::White();  // colours are picked between the two
    EmitterShape shape = EmitterShape::Point;
    float radius = 0;              // circle and cone
    float angle = 25;              // cone half-angle, degrees around the direction
    float direction = 90;          // cone and box: emission direction, degrees (90 = up)
    Vec2 box{1, 1};
    Vec2 offset;                   // shape centre relative to the emitter node
    SimulationSpace space = SimulationSpace::Local;
    float gravity = 0;             // downward acceleration, units/s^2 (negative lifts)
    float drag = 0;                // fraction of speed lost per second
    LifeGradient colorOverLife;
    LifeCurve alphaOverLife;
    LifeCurve sizeOverLife;
    std::vector<std::string> frames;  // one sprite, or sheet frames played over the particle's life
    BlendMode blend = BlendMode::Premultiplied;
};

struct ParticleEffectData {
    std::vector<EmitterData> emitters;
    static void FromJson(const JsonField& j, ParticleEffectData& out);
    static std::shared_ptr<const ParticleEffectData> Load(std::string_view path);
    static std::shared_ptr<const ParticleEffectData> Parse(std::string_view text, std::string file);
};

}  // namespace Engine
