/*
 * Loads the growth curves from JSON, checks that the set is complete and evaluates them by name.
 * Loading is tolerant: a broken curve is logged and skipped while the others stay usable.
 * Validation then reports names left without a curve, and evaluation falls back to 0 for them.
 */
#include "Commons/AnimationCurveData.h"

#include <string>

#include "Core/ToolKits/JsonReader.h"
#include "log/Log.h"

namespace Commons {

// The first match wins, so a later duplicate has no effect. The pointer leads into the vector and
// is invalid once curves is reloaded or grows.
const KeyframedCurve* AnimationCurveData::GetCurve(CureName name) const {
    for (const Curve& c : curves)
        if (c.name == name) return &c.curve;
    return nullptr;
}

float AnimationCurveData::Evaluate(CureName name, float value) const {
    const KeyframedCurve* c = GetCurve(name);
    if (!c) {
        Engine::Log::Error("成长曲线 {} 不存在，按 0 成长计算", static_cast<int>(name));
        return 0;
    }
    return c->Evaluate(value);
}

bool AnimationCurveData::FromJson(const nlohmann::json& j, AnimationCurveData& out, std::string_view file) {
    // Cleared before any check, so a failed load leaves an empty list, not the previous curves.
    out.curves.clear();
    const nlohmann::json* list = nullptr;
    if (j.is_object()) {
        auto it = j.find("curves");
        if (it != j.end() && it->is_array()) list = &*it;
    }
    if (!list) {
        Engine::Log::Error("{}: field 'curves': missing or not an array", file);
        return false;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& item = list->at(i);
        // Log records start as the array index, such as "#2", and switch to the curve's number
        // once its name has been read.
        Core::ToolKits::JsonReader reader(std::string(file), "#" + std::to_string(i));
        Curve c;
        // The bounds 0 and 3 match the values of CureName; a new curve needs this range and the
        // loop in Validate widened too.
        if (reader.Enum(item, "name", c.name, 0, 3))
            reader.SetRecord(std::to_string(static_cast<int>(c.name)));
        c.curve.ReadJson(item, reader);
        if (reader.Failed()) {
            Engine::Log::Error("{}: curve '{}' rejected", file, reader.Record());
            continue;
        }
        out.curves.push_back(std::move(c));
    }
    return true;
}

bool AnimationCurveData::Validate(const AnimationCurveData& data, std::string_view file) {
    // The loop doesn't stop at the first gap, so one run logs each missing curve.
    bool ok = true;
    for (int n = 0; n <= 3; ++n)
        if (!data.GetCurve(static_cast<CureName>(n))) {
            Engine::Log::Error("{}: field 'curves': curve {} is missing", file, n);
            ok = false;
        }
    return ok;
}

void AnimationCurveData::FromJson(const Engine::JsonField& j, AnimationCurveData& out) {
    // A field without raw JSON is read as a null value, which takes the ordinary path of a missing
    // list: an error is logged and out ends up empty.
    static const nlohmann::json none;
    FromJson(j.Raw() ? *j.Raw() : none, out, j.File());
}

void AnimationCurveData::Validate(const Engine::JsonField& j) const { Validate(*this, j.File()); }

}  // namespace Commons
