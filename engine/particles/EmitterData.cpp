/*
 * Turns the JSON description of a particle effect into emitter settings and evaluates the curves
 * and gradients they hold over a particle's life. Parse takes raw text and hands the document to
 * FromJson, which builds one EmitterData per list entry, while Load asks the asset store. A bad
 * value is reported on its own field and then replaced by a fallback or skipped, so one mistake
 * does not lose the rest of the effect. Keys are sorted as they are read, since the At functions
 * rely on that order.
 */
#include "particles/EmitterData.h"

#include <algorithm>
#include <cmath>

#include "assets/Assets.h"
#include "log/Log.h"

namespace Engine {

namespace {

// A single number gives a range with equal ends: 2 becomes {2, 2}. On a failed check the whole
// default comes back, not a mix of read and default ends. Testing lo against min is enough,
// because max may not be below min.
FloatRange ReadRange(const JsonField& f, FloatRange def, float lo) {
    if (!f.Exists()) return def;
    FloatRange r = def;
    if (f.IsArray()) {
        if (f.Size() != 2) { f.Error("expected a number or [min, max]"); return def; }
        r = {f[0].Float(def.min), f[1].Float(def.max)};
    } else {
        const float v = f.Float(def.min);
        r = {v, v};
    }
    // The finite tests are needed for NaN, which would slip through both comparisons.
    if (!std::isfinite(r.min) || !std::isfinite(r.max) || r.min > r.max || r.min < lo) {
        f.Error(fmt::format("expected min <= max, both finite and >= {}", lo));
        return def;
    }
    return r;
}

Color ReadColor(const JsonField& f, Color def) {
    if (!f.Exists()) return def;
    Color c = def;
    if (!Color::FromHex(f.String().c_str(), c)) { f.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""); return def; }
    return c;
}

float ReadNonNegative(const JsonField& f, float def) {
    if (!f.Exists()) return def;
    const float v = f.Float(def);
    if (!std::isfinite(v) || v < 0) { f.Error("expected a finite number >= 0"); return def; }
    return v;
}

// A key without "t" reads as -1 and is therefore reported and skipped. If no key remains, the
// curve is empty and At returns 1.
LifeCurve ReadCurve(const JsonField& f) {
    LifeCurve c;
    for (size_t i = 0; i < f.Size(); ++i) {
        const JsonField k = f[i];
        const float t = k["t"].Float(-1);
        // Written as a negated range test so that NaN is refused too.
        if (!(t >= 0 && t <= 1)) { k["t"].Error("expected a life fraction 0..1"); continue; }
        c.keys.emplace_back(t, k["value"].Float(1));
    }
    // Stable, so keys with the same life fraction keep their file order and can form a step: with
    // 1 then 0 at 0.5, At(0.5) gives 1 and anything just later starts from 0.
    std::stable_sort(c.keys.begin(), c.keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return c;
}

LifeGradient ReadGradient(const JsonField& f) {
    LifeGradient g;
    for (size_t i = 0; i < f.Size(); ++i) {
        const JsonField k = f[i];
        const float t = k["t"].Float(-1);
        if (!(t >= 0 && t <= 1)) { k["t"].Error("expected a life fraction 0..1"); continue; }
        // Unlike a bad "t", a bad colour does not drop the key; it stays in as white.
        g.keys.emplace_back(t, ReadColor(k["color"], Color::White()));
    }
    std::stable_sort(g.keys.begin(), g.keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return g;
}

// The caller passes d holding its defaults, and most reads use the current member as the fallback,
// so an absent field leaves it unchanged.
void ReadEmitter(const JsonField& e, EmitterData& d) {
    d.name = e["name"].String(d.name);
    d.duration = ReadNonNegative(e["duration"], d.duration);
    d.loop = e["loop"].Bool(false);
    d.startDelay = ReadNonNegative(e["startDelay"], 0);
    d.rate = ReadNonNegative(e["rate"], d.rate);
    const JsonField bursts = e["bursts"];
    for (size_t i = 0; i < bursts.Size(); ++i) {
        const JsonField b = bursts[i];
        Burst burst{ReadNonNegative(b["time"], 0), b["count"].Int(0)};
        // A negative count drops the burst, while a bad time only moves it to 0.
        if (burst.count < 0) { b["count"].Error("expected a count >= 0"); continue; }
        d.bursts.push_back(burst);
    }
    std::stable_sort(d.bursts.begin(), d.bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
    d.maxParticles = e["maxParticles"].Int(d.maxParticles);
    if (d.maxParticles < 0 || d.maxParticles > 10000) {
        e["maxParticles"].Error("expected 0..10000");
        // Out of range means a fixed 100, not the nearest limit: 20000 becomes 100 rather than
        // 10000.
        d.maxParticles = 100;
    }
    // The floor keeps every accepted lifetime above zero; 0 is reported and the default stays.
    d.lifetime = ReadRange(e["lifetime"], d.lifetime, 0.001f);
    // Speed, rotation and spin may be negative, hence a floor far below zero where size has 0.
    d.speed = ReadRange(e["speed"], d.speed, -1e6f);
    d.size = ReadRange(e["size"], d.size, 0);
    d.rotation = ReadRange(e["rotation"], d.rotation, -1e6f);
    d.spin = ReadRange(e["spin"], d.spin, -1e6f);
    if (const JsonField c = e["startColor"]; c.IsArray()) {
        if (c.Size() != 2) c.Error("expected a colour or [colour, colour]");
        d.startColor = ReadColor(c[0], d.startColor);
        // Falls back to the first colour just read, so an unreadable second one gives a single
        // colour instead of a blend with the default.
        d.startColorAlt = ReadColor(c[1], d.startColor);
    } else {
        d.startColor = d.startColorAlt = ReadColor(c, d.startColor);
    }
    const JsonField shape = e["shape"];
    if (shape.Exists()) {
        const std::string type = shape["type"].String("point");
        if (type == "point") d.shape = EmitterShape::Point;
        else if (type == "circle") d.shape = EmitterShape::Circle;
        else if (type == "cone") d.shape = EmitterShape::Cone;
        else if (type == "box") d.shape = EmitterShape::Box;
        else shape["type"].Error("expected \"point\", \"circle\", \"cone\" or \"box\"");
        // These are read whatever the type is, so a value meant for another shape is still checked
        // and stored.
        d.radius = ReadNonNegative(shape["radius"], 0);
        d.angle = shape["angle"].Float(d.angle);
        d.direction = shape["direction"].Float(d.direction);
        d.box = {ReadNonNegative(shape["width"], 1), ReadNonNegative(shape["height"], 1)};
        d.offset = {shape["x"].Float(0), shape["y"].Float(0)};
    }
    const std::string space = e["space"].String("local");
    if (space == "world") d.space = SimulationSpace::World;
    else if (space != "local") e["space"].Error("expected \"local\" or \"world\"");
    d.gravity = e["gravity"].Float(0);
    d.drag = ReadNonNegative(e["drag"], 0);
    d.colorOverLife = ReadGradient(e["colorOverLife"]);
    d.alphaOverLife = ReadCurve(e["alphaOverLife"]);
    d.sizeOverLife = ReadCurve(e["sizeOverLife"]);
    // The single sprite goes in ahead of the frames list; if both are given, it becomes frame 0.
    if (const JsonField s = e["sprite"]; s.Exists()) d.frames.push_back(s.String());
    const JsonField frames = e["frames"];
    for (size_t i = 0; i < frames.Size(); ++i) d.frames.push_back(frames[i].String());
    const std::string blend = e["blend"].String("alpha");
    if (blend == "additive") d.blend = BlendMode::Additive;
    else if (blend != "alpha") e["blend"].Error("expected \"alpha\" or \"additive\"");
}

}  // namespace

// Holds the first value before the first key and the last value after the last key, and
// interpolates in between. With keys (0.2, 1) and (0.6, 3), t = 0.3 is a quarter of the way and
// gives 1.5.
float LifeCurve::At(float t) const {
    if (keys.empty()) return 1;
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            const float span = b.first - a.first;
            return span > 0 ? Lerp(a.second, b.second, (t - a.first) / span) : b.second;
        }
    return keys.back().second;
}

// The same search as LifeCurve::At, blending colours, with white when there are no keys.
Color LifeGradient::At(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            const float span = b.first - a.first;
            return span > 0 ? Lerp(a.second, b.second, (t - a.first) / span) : b.second;
        }
    return keys.back().second;
}

// Appends to out without clearing it. A missing list is reported and leaves out as it was passed.
void ParticleEffectData::FromJson(const JsonField& j, ParticleEffectData& out) {
    const JsonField list = j["emitters"];
    if (!list.Exists()) { j["emitters"].Error("an effect needs a list of emitters"); return; }
    for (size_t i = 0; i < list.Size(); ++i) {
        EmitterData d;
        // Set before ReadEmitter, which keeps it when the entry has no name: an unnamed third
        // emitter is "emitter2".
        d.name = fmt::format("emitter{}", i);
        ReadEmitter(list[i], d);
        out.emitters.push_back(std::move(d));
    }
}

std::shared_ptr<const ParticleEffectData> ParticleEffectData::Load(std::string_view path) {
    return Assets::Get<ParticleEffectData>(path);
}

std::shared_ptr<const ParticleEffectData> ParticleEffectData::Parse(std::string_view text, std::string file) {
    // The last argument turns exceptions off, so broken text comes back as a discarded value to
    // test for. Only that yields null; valid JSON with bad fields still returns data.
    nlohmann::json root = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        Log::Error("{}: 不是有效的 JSON", file);
        return nullptr;
    }
    // The file name is moved here, so it can't be used below this line.
    JsonDocument doc(std::move(file), std::move(root));
    auto data = std::make_shared<ParticleEffectData>();
    FromJson(doc.Root(), *data);
    return data;
}

}  // namespace Engine
