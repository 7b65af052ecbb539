/*
 * Evaluates a curve through time-sorted keys and builds such keys from points or JSON. Evaluate
 * finds the segment by binary search, so everything that fills _keys sorts first. The constructor
 * takes tangents as given, while Linear and ReadJson derive them from neighbouring keys through
 * LinearTangents. ReadJson fills in only the tangents the data leaves out.
 */
#include "Commons/KeyframedCurve.h"

#include <algorithm>
#include <cmath>

#include "Core/ToolKits/JsonReader.h"

namespace Commons {

KeyframedCurve::KeyframedCurve(std::vector<Key> keys) : _keys(std::move(keys)) {
    // A stable sort keeps keys of equal time in the order given.
    std::stable_sort(_keys.begin(), _keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

float KeyframedCurve::Evaluate(float t) const {
    if (_keys.empty()) return 0;
    if (_keys.size() == 1 || !(t > _keys.front().time)) return _keys.front().value;  // NaN holds the start
    // Past this line t lies strictly between the first and last key, so the search below can
    // return neither begin nor end, and both *it and *(it - 1) are valid.
    if (t >= _keys.back().time) return _keys.back().value;
    // First key strictly after t; the segment is [k0, k1].
    auto it = std::upper_bound(_keys.begin(), _keys.end(), t, [](float x, const Key& k) { return x < k.time; });
    const Key& k1 = *it;
    const Key& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. From (0,
    // 0) to (2, 4) with both slopes 2, t = 1 gives s = 0.5 and 0 + 0.5 + 2 - 0.5 = 2, on the
    // straight line.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

namespace {
// Slopes of the segments on either side of key i (0 at the ends).
void LinearTangents(const std::vector<KeyframedCurve::Key>& keys, size_t i, float& in, float& out) {
    // Two points at the same time get slope 0 instead of a division by zero.
    auto slope = [&](size_t a, size_t b) {
        float dt = keys[b].time - keys[a].time;
        return dt > 0 ? (keys[b].value - keys[a].value) / dt : 0.0f;
    };
    in = i > 0 ? slope(i - 1, i) : (keys.size() > 1 ? slope(0, 1) : 0.0f);
    // An end key uses its single segment for both sides. Points (0, 0), (1, 2), (3, 2) give in/out
    // slopes of 2/2, 2/0 and 0/0.
    out = i + 1 < keys.size() ? slope(i, i + 1) : in;
    if (i == 0) in = out;
}
}  // namespace

std::vector<KeyframedCurve::Key> KeyframedCurve::Linear(const std::vector<std::pair<float, float>>& points) {
    std::vector<Key> keys;
    for (auto [t, v] : points) keys.push_back({t, v, 0, 0});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    for (size_t i = 0; i < keys.size(); ++i) LinearTangents(keys, i, keys[i].inTangent, keys[i].outTangent);
    return keys;
}

bool KeyframedCurve::ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& r) {
    // The reader may already hold errors from its caller, so only the change in the count tells
    // whether these keys failed.
    int before = r.Errors();
    // Emptied up front: after a failed read the curve has no keys and evaluates to 0.
    _keys.clear();
    const nlohmann::json* list = r.Array(j, "keys");
    if (!list) return false;
    std::vector<Key> keys;
    std::vector<std::pair<bool, bool>> authored;  // (in, out) present
    for (size_t i = 0; i < list->size(); ++i) {
        Core::ToolKits::JsonReader::Scope scope(r, "keys[" + std::to_string(i) + "]");
        Key k;
        r.Float(list->at(i), "time", k.time);
        r.Float(list->at(i), "value", k.value);
        bool hasIn = r.Float(list->at(i), "in", k.inTangent, false);
        bool hasOut = r.Float(list->at(i), "out", k.outTangent, false);
        keys.push_back(k);
        authored.emplace_back(hasIn, hasOut);
    }
    if (r.Errors() != before) return false;
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices rather than keys, so each key's authored flags move along with it.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].time < keys[b].time; });
    std::vector<Key> sorted;
    std::vector<std::pair<bool, bool>> sortedAuthored;
    for (size_t i : order) {
        sorted.push_back(keys[i]);
        sortedAuthored.push_back(authored[i]);
    }
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].time == sorted[i - 1].time) {
            // Unlike the constructor, authored data may not repeat a time.
            r.Fail("keys", "two keys at time " + std::to_string(sorted[i].time));
            return false;
        }
    for (size_t i = 0; i < sorted.size(); ++i) {
        float in = 0, out = 0;
        LinearTangents(sorted, i, in, out);
        // Tested by presence, not value, so an authored slope of 0 stays flat.
        if (!sortedAuthored[i].first) sorted[i].inTangent = in;
        if (!sortedAuthored[i].second) sorted[i].outTangent = out;
    }
    _keys = std::move(sorted);
    return true;
}

}  // namespace Commons
