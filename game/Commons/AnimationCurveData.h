#pragma once
// The level-growth curves: each maps a level (1..18) to a growth fraction g, applied to a stat as
// origin x (1 + g).
#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

#include "Commons/CureName.h"
#include "Commons/KeyframedCurve.h"
#include "assets/JsonField.h"

namespace Commons {

class AnimationCurveData {
public:
    struct Curve {
        CureName name = CureName::Step18Growth20;
        KeyframedCurve curve;
    };

    std::vector<Curve> curves;

    // The curve of the first element with this name, or null.
    const KeyframedCurve* GetCurve(CureName name) const;
    // The curve evaluated at value. A missing curve is a data error: it is logged and growth falls
    // back to 0, so characters keep their level-1 values instead of failing.
    float Evaluate(CureName name, float value) const;

    // {"curves": [{"name": 0, "keys": [...]}, ...]}. A broken curve is rejected (logged with file,
    // curve and field); false only when the file holds no curve list.
    static bool FromJson(const nlohmann::json& j, AnimationCurveData& out, std::string_view file);
    // Every one of the four curves must be present.
    static bool Validate(const AnimationCurveData& data, std::string_view file);

    // The data asset loader's entry points (Engine::Assets::Get<AnimationCurveData>(AssetPath)).
    static constexpr const char* AssetPath = "SO/AnimationCurveData";
    static void FromJson(const Engine::JsonField& j, AnimationCurveData& out);
    void Validate(const Engine::JsonField& j) const;
};

}  // namespace Commons
