/*
 * Fills particle, projectile and policy records from JSON fields. Each reader takes the value
 * already in the record as its default, so a missing field leaves it alone, and a value the checks
 * refuse is reported on its own field while reading goes on. A projectile reads its particle lists
 * through the particle reader; policies are read independently. Rules that depend on a finished
 * value, such as usable anchors or a known stat key, run after the fields they look at have been
 * read.
 */
#include "Items/SkillEffects/SkillEffectData.h"

#include <array>
#include <string_view>

#include "Characters/Common/StatsType.h"
#include "assets/JsonField.h"
#include "render/Sprites.h"

namespace Items::SkillEffects {

namespace {

// An enumeration written as its member's name or its number.
template <class E, size_t N>
E ReadEnum(const Engine::JsonField& f, E def, const std::array<std::string_view, N>& names) {
    // Absence is not an error here: the caller's default comes back without a report.
    if (!f.Exists()) return def;
    if (f.Raw()->is_string()) {
        const std::string text = f.String();
        // The position in the list becomes the enumerator's value, so each name list must keep the
        // order and numbering of its enum. With kBodyParts, "Foot" is found at i = 2 and becomes
        // the enumerator with value 2. The match is exact, including case.
        for (size_t i = 0; i < N; ++i)
            if (names[i] == text) return static_cast<E>(i);
        f.Error("'" + text + "' is not a member");
        return def;
    }
    // The highest number accepted is N - 1, so a list of three names takes 0 to 2. Adding an
    // enumerator means adding its name too, or its number lies outside the bounds.
    return f.template Enum<E>(def, 0, static_cast<int>(N) - 1);
}

// Accepts either [x, y] or an object with x and y. Each coordinate has its own default, so an
// object holding only x keeps y from def.
Engine::Vec2 ReadVec2(const Engine::JsonField& f, Engine::Vec2 def) {
    if (!f.Exists()) return def;
    if (f.IsArray()) {
        if (f.Size() != 2) {
            f.Error("expected [x, y]");
            return def;
        }
        // The index is typed because a bare 0 is also a null pointer constant and could be taken
        // for a text key.
        return {f[std::size_t{0}].Float(def.x), f[std::size_t{1}].Float(def.y)};
    }
    if (f.IsObject()) return {f["x"].Float(def.x), f["y"].Float(def.y)};
    f.Error("expected [x, y]");
    return def;
}

// Out-of-range values are not clamped: a scale of 6 against 0 to 5 yields def, not 5. A missing
// field returns def before the range check, so the default itself is not tested.
float ReadRange(const Engine::JsonField& f, float def, float lo, float hi) {
    const float v = f.Float(def);
    if (!f.Exists()) return def;
    if (!f.CheckRange(v, lo, hi)) return def;
    return v;
}

// Builds a new list, so the caller's assignment replaces the old one; each entry starts from a
// default ParticleData.
std::vector<ParticleData> ReadParticles(const Engine::JsonField& f) {
    std::vector<ParticleData> out;
    for (size_t i = 0; i < f.Size(); ++i) {
        ParticleData p;
        ParticleData::FromJson(f[i], p);
        out.push_back(p);
    }
    return out;
}

constexpr std::array<std::string_view, 3> kBodyParts{"Head", "Chest", "Foot"};
// All five names are readable, although ProjectileData::FromJson then accepts only the first two.
// That way "Cell" gets the message about positions instead of "is not a member".
constexpr std::array<std::string_view, 5> kAnchors{"Owner", "Target", "Cell", "Random", "Point"};
constexpr std::array<std::string_view, 2> kTargets{"Owner", "Target"};

}  // namespace

void ParticleData::FromJson(const Engine::JsonField& j, ParticleData& out) {
    const Engine::JsonField name = j["effectName"];
    if (name.Exists()) {
        if (name.Raw()->is_string()) {
            if (auto v = Commons::Particles::EffectNameFromText(name.String())) out.effectName = *v;
            else name.Error("'" + name.String() + "' is not an effect name");
        } else {
            // Numbers are tested by IsEffectName before the cast, not by a list of names as in
            // ReadEnum. A refused name or number leaves effectName as it was.
            const int v = name.Int(static_cast<int>(out.effectName));
            if (Commons::Particles::IsEffectName(v)) out.effectName = static_cast<Commons::Particles::EffectName>(v);
            else name.Error(std::to_string(v) + " is not an effect name");
        }
    }
    out.bodyPart = ReadEnum(j["bodyPart"], out.bodyPart, kBodyParts);
    out.pointRelative = ReadVec2(j["pointRelative"], out.pointRelative);
}

void ProjectileData::FromJson(const Engine::JsonField& j, ProjectileData& out) {
    const Engine::JsonField sprites = j["sprites"];
    // Sprites are appended to what the record already holds, unlike the particle lists, so the
    // record should arrive with none.
    for (size_t i = 0; i < sprites.Size(); ++i) {
        std::string name = sprites[i].Reference("sprite", [](const std::string& n) { return Engine::Sprites::Find(n) != nullptr; });
        // An unknown sprite is left out: one projectile fewer, never a broken one.
        if (!name.empty()) out.sprites.push_back(std::move(name));
    }
    out.spriteSelected = ReadEnum(j["spriteSelected"], out.spriteSelected, std::array<std::string_view, 2>{"RandomOne", "Each"});
    out.scale = ReadRange(j["scale"], out.scale, 0, 5);
    out.rotation = ReadRange(j["rotation"], out.rotation, 0, 360);
    out.hasSpin = j["hasSpin"].Bool(out.hasSpin);
    out.hasShadow = j["hasShadow"].Bool(out.hasShadow);
    out.lookAtTarget = j["lookAtTarget"].Bool(out.lookAtTarget);
    out.hitBodyPart = ReadEnum(j["hitBodyPart"], out.hitBodyPart, kBodyParts);
    out.startPoint = ReadEnum(j["startPoint"], out.startPoint, kAnchors);
    out.startPointRelative = ReadVec2(j["startPointRelative"], out.startPointRelative);
    out.isMovement = j["isMovement"].Bool(out.isMovement);
    out.applyPolicyMoment = ReadEnum(j["applyPolicyMoment"], out.applyPolicyMoment, std::array<std::string_view, 2>{"OnShoot", "OnHit"});
    out.hasMovementDamage = j["hasMovementDamage"].Bool(out.hasMovementDamage);
    out.motionPath = ReadEnum(j["motionPath"], out.motionPath,
                              std::array<std::string_view, 3>{"Line", "TrackingParabola", "TrackingCurve"});
    // The lower bound equals ProjectileEffect::MinProjectileSpeed; a speed of 0 is refused and the
    // earlier value stays.
    out.speed = ReadRange(j["speed"], out.speed, 0.1f, 100);
    out.curveIntensity = ReadRange(j["curveIntensity"], out.curveIntensity, 0.5f, 3);
    out.maxAngleVariation = ReadRange(j["maxAngleVariation"], out.maxAngleVariation, 0, 45);
    out.endPoint = ReadEnum(j["endPoint"], out.endPoint, kAnchors);
    out.endPointRelative = ReadVec2(j["endPointRelative"], out.endPointRelative);
    out.startParticleDatas = ReadParticles(j["startParticleDatas"]);
    out.moveParticleDatas = ReadParticles(j["moveParticleDatas"]);
    out.endParticleDatas = ReadParticles(j["endParticleDatas"]);
    // Anchors without a position would fail at the first throw; say so where it was written.
    auto positioned = [](PositionParent p) { return p == PositionParent::Owner || p == PositionParent::Target; };
    // Tests the final value, so an unusable default is caught as well as a written one. "Cell" is
    // read as value 2, fails here and becomes Owner.
    if (!positioned(out.startPoint)) {
        j["startPoint"].Error("only Owner and Target have a position; Owner is used");
        out.startPoint = PositionParent::Owner;
    }
    if (!positioned(out.endPoint)) {
        j["endPoint"].Error("only Owner and Target have a position; Target is used");
        out.endPoint = PositionParent::Target;
    }
}

void PolicyData::FromJson(const Engine::JsonField& j, PolicyData& out) {
    out.policyType = ReadEnum(j["policyType"], out.policyType, std::array<std::string_view, 2>{"Damage", "Buff"});
    out.modifierTarget = ReadEnum(j["modifierTarget"], out.modifierTarget, kTargets);
    out.modifierStatsName = j["modifierStatsName"].String(out.modifierStatsName);
    out.duration = j["duration"].Float(out.duration);
    out.operation = ReadEnum(j["operation"], out.operation, std::array<std::string_view, 2>{"Multiply", "FixedValue"});
    out.policyTarget = ReadEnum(j["policyTarget"], out.policyTarget, kTargets);
    out.referenceStats = ReadEnum(j["referenceStats"], out.referenceStats,
                                  std::array<std::string_view, 9>{"AttackFloating", "AttackOrigin", "Defense", "Health",
                                                                  "AttSpeed", "AttRange", "CritRate", "CritMult", "Damage"});
    out.value = j["value"].Float(out.value);
    out.isDamageOwner = j["isDamageOwner"].Bool(out.isDamageOwner);
    out.isUnique = j["isUnique"].Bool(out.isUnique);
    out.isRealDamage = j["isRealDamage"].Bool(out.isRealDamage);
    out.isDisableCrit = j["isDisableCrit"].Bool(out.isDisableCrit);
    out.isSecondaryDamage = j["isSecondaryDamage"].Bool(out.isSecondaryDamage);
    out.isAreaEffect = j["isAreaEffect"].Bool(out.isAreaEffect);
    out.effectRadius = ReadRange(j["effectRadius"], out.effectRadius, 0, 10);
    out.hasFalloff = j["hasFalloff"].Bool(out.hasFalloff);
    // A probability of 0 lies below the minimum and leaves the default in place, so it does not
    // switch a policy off.
    out.probability = ReadRange(j["probability"], out.probability, 0.01f, 1);
    out.probabilityIncrease = ReadRange(j["probabilityIncrease"], out.probabilityIncrease, 0, 0.1f);
    // Runs after both policyType and modifierStatsName are read. Only buffs need a stat key, so a
    // damage policy may leave it out. The name is reported but not replaced.
    if (out.policyType == PolicyType::Buff && !Characters::Common::StatsType::IsKnown(out.modifierStatsName))
        j["modifierStatsName"].Error("a buff policy needs one of the stat keys, not '" + out.modifierStatsName + "'");
    // Duration has no upper limit; a negative one such as -3 becomes 0.
    if (out.duration < 0) {
        j["duration"].Error("must not be negative; 0 (no expiry) is used");
        out.duration = 0;
    }
}

}  // namespace Items::SkillEffects
