#pragma once
// An authored curve that maps a number to a number: keys with per-key tangents, cubic Hermite
// between neighbouring keys, and the end values held outside the keys. No keys evaluates to 0 and
// a single key to its value.
#include <nlohmann/json.hpp>

#include <vector>

namespace Core::ToolKits {
class JsonReader;
}

namespace Commons {

class KeyframedCurve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = 0;   // slope arriving at the key
        float outTangent = 0;  // slope leaving the key
    };

    KeyframedCurve() = default;
    explicit KeyframedCurve(std::vector<Key> keys);  // sorted by time here

    float Evaluate(float t) const;
    const std::vector<Key>& Keys() const { return _keys; }

    // Keys whose tangents are not authored follow the straight line to their neighbours, so a
    // list of bare (time, value) keys is a piecewise linear curve.
    static std::vector<Key> Linear(const std::vector<std::pair<float, float>>& points);

    // {"keys": [{"time": 1, "value": 0, "in": 0.2, "out": 0.2}, ...]} with "in"/"out" optional.
    // Keys must have distinct times.
    bool ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& reader);

private:
    std::vector<Key> _keys;
};

}  // namespace Commons
