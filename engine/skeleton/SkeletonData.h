#pragma once
// Authored skeletons: bones with a setup pose, rigid parts (one sprite each) in draw order, and
// named animations of keyframed timelines plus named events. Loaded from JSON once and shared,
// immutable, by every skeleton that plays it. The file format is described in
// assets/skeletons/README.md.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assets/JsonField.h"
#include "core/Math.h"

namespace Engine {

enum class CurveType : uint8_t { Linear, Stepped, Bezier };

// How a key eases towards the next one. Bezier control points are in the unit square (x: time,
// y: progress), like an easing editor shows them.
struct KeyCurve {
    CurveType type = CurveType::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    // Progress 0..1 for a time fraction 0..1.
    float Apply(float t) const;
};

struct BoneSetup {
    std::string name;
    int parent = -1;          // index of an earlier bone, -1 for the root
    Vec2 position;
    float rotation = 0;       // degrees
    Vec2 scale{1, 1};
};

struct PartSetup {
    std::string name;
    int bone = 0;
    std::string sprite;       // "" draws nothing until a timeline sets one
    Color color = Color::White();
    Vec2 offset;              // the sprite's place on its bone
    float rotation = 0;
    Vec2 scale{1, 1};
};

enum class TimelineKind : uint8_t { Rotate, Translate, Scale, Colour, Sprite };

struct TimelineKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};  // rotate: v[0]; translate/scale: v[0..1]; colour: rgba
    std::string sprite;          // sprite timelines
    KeyCurve curve;              // towards the next key
};

struct Timeline {
    TimelineKind kind = TimelineKind::Rotate;
    int target = 0;              // bone index, or part index for colour and sprite
    std::vector<TimelineKey> keys;  // sorted by time
};

struct EventPayload {
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float time = 0;              // within the animation
};

struct EventKey {
    std::string name;
    EventPayload payload;
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
    std::vector<EventKey> events;  // sorted by time
};

class SkeletonData {
public:
    std::string file;
    std::vector<BoneSetup> bones;
    std::vector<PartSetup> parts;   // draw order, back to front
    std::vector<Animation> animations;
    float defaultMix = 0;
    bool mirroredAtSetup = false;

    const Animation* FindAnimation(std::string_view name) const;
    int BoneIndex(std::string_view name) const;  // -1 when unknown
    int PartIndex(std::string_view name) const;
    // The pair's mix, else the default.
    float Mix(std::string_view from, std::string_view to) const;
    void SetMix(std::string from, std::string to, float seconds);

    // Assets loader: errors name the file and the field, bad entries are skipped.
    static void FromJson(const JsonField& j, SkeletonData& out);
    // Through the assets layer ("skeletons/hero" or with ".json"); null when missing (logged).
    static std::shared_ptr<const SkeletonData> Load(std::string_view path);
    // From text already in memory (tools, tests); `file` names it in messages. Null when the text
    // is not JSON at all.
    static std::shared_ptr<const SkeletonData> Parse(std::string_view text, std::string file);

private:
    // Both looked up by string_view on every Play, so neither lookup builds a string (animation
    // names outgrow the short-string buffer, and a battle plays hundreds a second).
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct PairLess {
        using is_transparent = void;
        using Views = std::pair<std::string_view, std::string_view>;
        static Views V(const std::pair<std::string, std::string>& p) { return {p.first, p.second}; }
        static Views V(const Views& p) { return p; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const { return V(a) < V(b); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> _animIndex;
    std::map<std::pair<std::string, std::string>, float, PairLess> _mixes;
};

}  // namespace Engine
