/*
 * Turns JSON fields into typed values and counts each problem it logs. The typed readers go
 * through Lookup, which settles whether the field is there, then check its type and, for numbers,
 * its range before they write to out. A wrong type is an error even for an optional field; only
 * absence is forgiven.
 */
#include "Core/ToolKits/JsonReader.h"

#include <cmath>
#include <limits>

#include "log/Log.h"

namespace Core::ToolKits {

// Throws nothing, so a caller can go on and report further broken fields of the same record; the
// count stays up until ClearErrors.
void JsonReader::Fail(std::string_view key, std::string_view problem) {
    ++_errors;
    Engine::Log::Error("{}: record '{}': field '{}{}': {}", _file, _record, _prefix, key, problem);
}

// An explicit null counts as missing, and so does a key looked up in something that is not an
// object. The returned pointer refers into obj, so it must not outlive it.
const nlohmann::json* JsonReader::Lookup(const nlohmann::json& obj, std::string_view key, bool required) {
    if (obj.is_object()) {
        auto it = obj.find(std::string(key));
        if (it != obj.end() && !it->is_null()) return &*it;
    }
    if (required) Fail(key, "missing");
    return nullptr;
}

bool JsonReader::Float(const nlohmann::json& obj, std::string_view key, float& out, bool required) {
    const nlohmann::json* v = Lookup(obj, key, required);
    if (!v) return false;
    if (!v->is_number()) {
        Fail(key, "expected a number");
        return false;
    }
    double d = v->get<double>();
    // Tested as a double, before narrowing: 1e39 is finite here but exceeds the largest float,
    // about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        Fail(key, "number out of range");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool JsonReader::Int(const nlohmann::json& obj, std::string_view key, int& out, bool required) {
    const nlohmann::json* v = Lookup(obj, key, required);
    if (!v) return false;
    // Goes by how the number was parsed: 3 passes, while 3.0 is a floating-point value and is
    // refused.
    if (!v->is_number_integer()) {
        Fail(key, "expected an integer");
        return false;
    }
    int64_t i = v->get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
        Fail(key, "integer out of range");
        return false;
    }
    out = static_cast<int>(i);
    return true;
}

bool JsonReader::Bool(const nlohmann::json& obj, std::string_view key, bool& out, bool required) {
    const nlohmann::json* v = Lookup(obj, key, required);
    if (!v) return false;
    if (!v->is_boolean()) {
        Fail(key, "expected true or false");
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool JsonReader::String(const nlohmann::json& obj, std::string_view key, std::string& out, bool required) {
    const nlohmann::json* v = Lookup(obj, key, required);
    if (!v) return false;
    if (!v->is_string()) {
        Fail(key, "expected a string");
        return false;
    }
    out = v->get<std::string>();
    return true;
}

const nlohmann::json* JsonReader::Array(const nlohmann::json& obj, std::string_view key, bool required) {
    const nlohmann::json* v = Lookup(obj, key, required);
    if (v && !v->is_array()) {
        Fail(key, "expected an array");
        return nullptr;
    }
    return v;
}

const nlohmann::json* JsonReader::Object(const nlohmann::json& obj, std::string_view key, bool required) {
    const nlohmann::json* v = Lookup(obj, key, required);
    if (v && !v->is_object()) {
        Fail(key, "expected an object");
        return nullptr;
    }
    return v;
}

bool JsonReader::RequireRange(std::string_view key, float v, float lo, float hi) {
    // Both bounds are allowed. NaN fails the comparisons and so is reported as outside.
    if (v >= lo && v <= hi) return true;
    Fail(key, fmt::format("value {} outside {}..{}", v, lo, hi));
    return false;
}

}  // namespace Core::ToolKits
