/*
 * Turns a JSON description into the bones, parts, mixes and keyframed animations that skeletons
 * share, and answers lookups by name on the result. FromJson reads in order of dependence: bones,
 * then parts that sit on bones, then animations whose timelines point at both by index. A faulty
 * entry is reported through its JsonField and then skipped or given a fallback, so one mistake
 * doesn't lose the rest. KeyCurve::Apply serves playback instead, turning the time fraction
 * between two keys into progress.
 */
#include "skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "assets/Assets.h"
#include "log/Log.h"

namespace Engine {

namespace {

// The ends are fixed at 0 and 1, so the first Bezier term vanishes and the last is t cubed. With t
// 0.5, p1 0 and p2 1 the sum is 0 + 0.375 + 0.125 = 0.5.
float BezierAxis(float t, float p1, float p2) {
    // Cubic from 0 to 1 with control values p1, p2.
    const float u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// An absent colour gives def silently, a malformed one gives def with an error. The error path
// returns def rather than c, which a failed parse may have changed.
Color ReadColor(const JsonField& f, Color def) {
    if (!f.Exists()) return def;
    const std::string s = f.String();
    Color c = def;
    if (!Color::FromHex(s.c_str(), c)) {
        f.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return def;
    }
    return c;
}

// The result starts out linear, so an absent or faulty curve still eases, in a straight line.
KeyCurve ReadCurve(const JsonField& f) {
    KeyCurve c;
    if (!f.Exists()) return c;
    if (f.IsArray()) {
        if (f.Size() != 4) {
            f.Error("a Bezier curve needs four numbers [cx1, cy1, cx2, cy2]");
            return c;
        }
        c.type = CurveType::Bezier;
        // Only the x values are clamped: Apply's search needs x to rise steadily with the curve
        // parameter. The y values stay free, so a cy2 of 1.5 can carry progress past 1 before it
        // settles.
        c.cx1 = Clamp01(f[0].Float());
        c.cy1 = f[1].Float();
        c.cx2 = Clamp01(f[2].Float());
        c.cy2 = f[3].Float(1);
        return c;
    }
    const std::string s = f.String();
    if (s == "linear") return c;
    if (s == "stepped") { c.type = CurveType::Stepped; return c; }
    f.Error("expected \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]");
    return c;
}

// A missing time means 0. On false the caller drops the key: a NaN would break the ordering the
// sort depends on, and a negative time would lie before the animation's start.
bool ReadTime(const JsonField& key, float& out) {
    const JsonField t = key["time"];
    out = t.Float(0);
    if (!std::isfinite(out) || out < 0) {
        t.Error("a key time must be a finite number >= 0");
        return false;
    }
    return true;
}

// The sort is stable, so of two keys at the same time the one written later in the file stays
// later.
void SortKeys(Timeline& tl) {
    std::stable_sort(tl.keys.begin(), tl.keys.end(),
                     [](const TimelineKey& a, const TimelineKey& b) { return a.time < b.time; });
}

// Each bone can yield up to three timelines, one per kind. Names become indices here, so the bones
// must already be complete in data.
void ReadBoneTimelines(const JsonField& bonesField, const SkeletonData& data, Animation& anim) {
    for (const std::string& boneName : bonesField.Keys()) {
        const JsonField b = bonesField[boneName];
        const int bone = data.BoneIndex(boneName);
        if (bone < 0) {
            b.Error(fmt::format("no bone named \"{}\"", boneName));
            continue;
        }
        struct Kind { const char* key; TimelineKind kind; };
        for (Kind k : {Kind{"rotate", TimelineKind::Rotate}, Kind{"translate", TimelineKind::Translate},
                       Kind{"scale", TimelineKind::Scale}}) {
            const JsonField keys = b[k.key];
            if (!keys.Exists()) continue;
            Timeline tl;
            tl.kind = k.kind;
            tl.target = bone;
            for (size_t i = 0; i < keys.Size(); ++i) {
                const JsonField key = keys[i];
                TimelineKey tk;
                if (!ReadTime(key, tk.time)) continue;
                if (k.kind == TimelineKind::Rotate) {
                    tk.v[0] = key["value"].Float(0);
                } else {
                    // A missing axis takes the neutral value of its kind: a scale key with only x
                    // 2 becomes (2, 1), where a default of 0 would flatten the bone.
                    const float def = k.kind == TimelineKind::Scale ? 1.f : 0.f;
                    tk.v[0] = key["x"].Float(def);
                    tk.v[1] = key["y"].Float(def);
                }
                tk.curve = ReadCurve(key["curve"]);
                tl.keys.push_back(std::move(tk));
            }
            // A timeline whose keys were all rejected is dropped; FromJson later calls keys.back()
            // on each stored one without checking.
            if (!tl.keys.empty()) { SortKeys(tl); anim.timelines.push_back(std::move(tl)); }
        }
    }
}

// Works like ReadBoneTimelines, but the target is a part index, and a part may have both a colour
// and a sprite timeline.
void ReadPartTimelines(const JsonField& partsField, const SkeletonData& data, Animation& anim) {
    for (const std::string& partName : partsField.Keys()) {
        const JsonField p = partsField[partName];
        const int part = data.PartIndex(partName);
        if (part < 0) {
            p.Error(fmt::format("no part named \"{}\"", partName));
            continue;
        }
        if (const JsonField keys = p["color"]; keys.Exists()) {
            Timeline tl;
            tl.kind = TimelineKind::Colour;
            tl.target = part;
            for (size_t i = 0; i < keys.Size(); ++i) {
                const JsonField key = keys[i];
                TimelineKey tk;
                if (!ReadTime(key, tk.time)) continue;
                // A key without a usable colour falls back to the part's setup colour, so parts
                // must be read before animations.
                const Color c = ReadColor(key["color"], data.parts[size_t(part)].color);
                tk.v[0] = c.r; tk.v[1] = c.g; tk.v[2] = c.b; tk.v[3] = c.a;
                tk.curve = ReadCurve(key["curve"]);
                tl.keys.push_back(std::move(tk));
            }
            if (!tl.keys.empty()) { SortKeys(tl); anim.timelines.push_back(std::move(tl)); }
        }
        if (const JsonField keys = p["sprite"]; keys.Exists()) {
            Timeline tl;
            tl.kind = TimelineKind::Sprite;
            tl.target = part;
            for (size_t i = 0; i < keys.Size(); ++i) {
                const JsonField key = keys[i];
                TimelineKey tk;
                if (!ReadTime(key, tk.time)) continue;
                // Kept as text and not looked up here, so the name of a sprite that doesn't exist
                // passes loading without an error.
                tk.sprite = key["name"].String();
                tk.curve.type = CurveType::Stepped;  // a picture swap never blends
                tl.keys.push_back(std::move(tk));
            }
            if (!tl.keys.empty()) { SortKeys(tl); anim.timelines.push_back(std::move(tl)); }
        }
    }
}

}  // namespace

float KeyCurve::Apply(float t) const {
    t = Clamp01(t);
    switch (type) {
        case CurveType::Linear: return t;
        // Holds the earlier key until the very end: 0.99 still gives 0, and only 1 gives 1.
        case CurveType::Stepped: return t >= 1 ? 1.f : 0.f;
        case CurveType::Bezier: break;
    }
    // Find the curve parameter whose x is t (x is monotonic: control x values lie in 0..1), then
    // read y there. Newton steps from s = t converge in a few iterations on easing curves; where
    // the slope is too flat for them, bisection finishes the job.
    float s = t;
    // With control points (0.42, 0) and (0.58, 1) and t 0.5, the first guess already has x 0.5, so
    // the loop returns y 0.5 at once.
    for (int i = 0; i < 5; ++i) {
        const float x = BezierAxis(s, cx1, cx2) - t;
        if (std::abs(x) < 1e-5f) return BezierAxis(s, cy1, cy2);
        const float u = 1 - s;
        const float dx = 3 * u * u * cx1 + 6 * u * s * (cx2 - cx1) + 3 * s * s * (1 - cx2);
        // Dividing by a slope this small would throw s far off. It is 0 at s = 0 when cx1 is 0,
        // for example.
        if (std::abs(dx) < 1e-4f) break;
        // Clamping keeps the guess in the range where x is monotonic.
        s = Clamp01(s - x / dx);
    }
    // Starts again from the full range, ignoring the last Newton guess. As x rises with s, a value
    // below t means the answer lies to the right; 20 halvings narrow the range to about a
    // millionth.
    float lo = 0, hi = 1;
    for (int i = 0; i < 20; ++i) {
        s = 0.5f * (lo + hi);
        if (BezierAxis(s, cx1, cx2) < t) lo = s; else hi = s;
    }
    return BezierAxis(0.5f * (lo + hi), cy1, cy2);
}

// The pointer aims into the animations vector, so it holds only while this data lives and no
// animation is added.
const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    auto it = _animIndex.find(name);
    return it == _animIndex.end() ? nullptr : &animations[size_t(it->second)];
}

// A scan in order, so the first match wins. FromJson also calls it while the list is still
// growing, to find duplicates and parents among the bones read so far.
int SkeletonData::BoneIndex(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int(i);
    return -1;
}

int SkeletonData::PartIndex(std::string_view name) const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name) return int(i);
    return -1;
}

// The pair has a direction: a mix set from walk to run doesn't apply from run to walk.
float SkeletonData::Mix(std::string_view from, std::string_view to) const {
    auto it = _mixes.find(PairLess::Views(from, to));
    return it != _mixes.end() ? it->second : defaultMix;
}

// A second call for the same pair replaces the first, and a negative length becomes 0.
void SkeletonData::SetMix(std::string from, std::string to, float seconds) {
    _mixes[{std::move(from), std::move(to)}] = std::max(0.f, seconds);
}

// Appends to the lists in out, so it expects a newly made object; the order of the sections
// matters.
void SkeletonData::FromJson(const JsonField& j, SkeletonData& out) {
    out.file = j.File();
    out.mirroredAtSetup = j["mirroredAtSetup"].Bool(false);

    const JsonField bones = j["bones"];
    for (size_t i = 0; i < bones.Size(); ++i) {
        const JsonField b = bones[i];
        BoneSetup bone;
        bone.name = b["name"].String();
        if (bone.name.empty()) { b["name"].Error("every bone needs a name"); continue; }
        // The first definition wins and the later one is skipped whole.
        if (out.BoneIndex(bone.name) >= 0) { b["name"].Error(fmt::format("bone \"{}\" is defined twice", bone.name)); continue; }
        if (const JsonField p = b["parent"]; p.Exists()) {
            // Only earlier bones are in the list, so a parent's index is always lower than its
            // child's. A bone that names itself or a later bone fails here, which rules out
            // cycles.
            bone.parent = out.BoneIndex(p.String());
            if (bone.parent < 0) {
                // Parents come first, so a pose can be computed front to back in one pass.
                p.Error(fmt::format("parent \"{}\" is not a bone defined before this one; attached to the root", p.String()));
                // The first bone has no root to hang from, so it becomes the root itself.
                bone.parent = out.bones.empty() ? -1 : 0;
            }
        } else if (!out.bones.empty()) {
            bone.parent = 0;  // a second parentless bone hangs from the root
        }
        bone.position = {b["x"].Float(0), b["y"].Float(0)};
        bone.rotation = b["rotation"].Float(0);
        bone.scale = {b["scaleX"].Float(1), b["scaleY"].Float(1)};
        out.bones.push_back(std::move(bone));
    }
    // Bone 0 must exist from here on, since parts with an unknown bone fall back to it.
    if (out.bones.empty()) {
        j["bones"].Error("a skeleton needs at least one bone; a root was made");
        BoneSetup root;
        root.name = "root";
        out.bones.push_back(std::move(root));
    }

    const JsonField parts = j["parts"];
    for (size_t i = 0; i < parts.Size(); ++i) {
        const JsonField p = parts[i];
        PartSetup part;
        part.name = p["name"].String();
        if (part.name.empty()) { p["name"].Error("every part needs a name"); continue; }
        if (out.PartIndex(part.name) >= 0) { p["name"].Error(fmt::format("part \"{}\" is defined twice", part.name)); continue; }
        const std::string boneName = p["bone"].String();
        part.bone = out.BoneIndex(boneName);
        if (part.bone < 0) {
            p["bone"].Error(fmt::format("no bone named \"{}\"; the part follows the root", boneName));
            part.bone = 0;
        }
        part.sprite = p["sprite"].String();
        part.color = ReadColor(p["color"], Color::White());
        part.offset = {p["x"].Float(0), p["y"].Float(0)};
        part.rotation = p["rotation"].Float(0);
        part.scale = {p["scaleX"].Float(1), p["scaleY"].Float(1)};
        out.parts.push_back(std::move(part));
    }

    const JsonField mix = j["mix"];
    out.defaultMix = mix["default"].Float(0);
    if (!std::isfinite(out.defaultMix) || out.defaultMix < 0) {
        mix["default"].Error("a mix must be a number of seconds >= 0");
        out.defaultMix = 0;
    }
    const JsonField pairs = mix["pairs"];
    for (size_t i = 0; i < pairs.Size(); ++i) {
        const JsonField p = pairs[i];
        // The default of -1 makes a missing duration fail the check below, so the pair is skipped
        // rather than set to 0.
        const float d = p["duration"].Float(-1);
        if (!std::isfinite(d) || d < 0) { p["duration"].Error("a mix must be a number of seconds >= 0"); continue; }
        // The two names aren't checked against the animations, which are only read further down.
        out.SetMix(p["from"].String(), p["to"].String(), d);
    }

    const JsonField anims = j["animations"];
    if (anims.Exists() && !anims.IsObject()) anims.Error("expected an object of animations by name");
    for (const std::string& name : anims.Keys()) {
        const JsonField a = anims[name];
        Animation anim;
        anim.name = name;
        ReadBoneTimelines(a["bones"], out, anim);
        ReadPartTimelines(a["parts"], out, anim);
        const JsonField events = a["events"];
        for (size_t i = 0; i < events.Size(); ++i) {
            const JsonField e = events[i];
            EventKey ek;
            ek.name = e["name"].String();
            if (ek.name.empty()) { e["name"].Error("every event needs a name"); continue; }
            if (!ReadTime(e, ek.payload.time)) continue;
            ek.payload.intValue = e["int"].Int(0);
            ek.payload.floatValue = e["float"].Float(0);
            ek.payload.stringValue = e["string"].String();
            anim.events.push_back(std::move(ek));
        }
        // Stable as well, so events at the same time keep their file order.
        std::stable_sort(anim.events.begin(), anim.events.end(),
                         [](const EventKey& x, const EventKey& y) { return x.payload.time < y.payload.time; });
        // The length defaults to the latest key or event: keys ending at 0.8 with an event at 1.0
        // give 1.0. Timelines are sorted and never empty, so back() is the latest key.
        float last = 0;
        for (const Timeline& tl : anim.timelines) last = std::max(last, tl.keys.back().time);
        for (const EventKey& e : anim.events) last = std::max(last, e.payload.time);
        anim.duration = last;
        // An explicit duration replaces the derived one and may be longer or shorter than the last
        // key. A faulty one is reported and the derived length stays.
        if (const JsonField d = a["duration"]; d.Exists()) {
            const float v = d.Float(last);
            if (!std::isfinite(v) || v < 0) d.Error("a duration must be a number of seconds >= 0");
            else anim.duration = v;
        }
        // The size before the push is the index the new animation is about to get.
        out._animIndex[anim.name] = int(out.animations.size());
        out.animations.push_back(std::move(anim));
    }
}

std::shared_ptr<const SkeletonData> SkeletonData::Load(std::string_view path) {
    return Assets::Get<SkeletonData>(path);
}

std::shared_ptr<const SkeletonData> SkeletonData::Parse(std::string_view text, std::string file) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value instead
    // of a throw.
    nlohmann::json root = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        Log::Error("{}: 不是有效的 JSON", file);
        return nullptr;
    }
    // The parsed tree lives only for this call; data keeps its own copies of the strings.
    JsonDocument doc(std::move(file), std::move(root));
    auto data = std::make_shared<SkeletonData>();
    FromJson(doc.Root(), *data);
    return data;
}

}  // namespace Engine
