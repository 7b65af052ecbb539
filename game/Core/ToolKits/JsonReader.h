#pragma once
// Reads the fields of authored JSON records with one rule for every data file: a missing or
// malformed field is logged as an error naming the file, the record and the field, the field
// keeps its neutral default, and the reader remembers that the record is broken so the loader can
// reject it instead of letting half a record into the game.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace Core::ToolKits {

class JsonReader {
public:
    JsonReader(std::string file, std::string record) : _file(std::move(file)), _record(std::move(record)) {}

    const std::string& File() const { return _file; }
    const std::string& Record() const { return _record; }
    void SetRecord(std::string record) { _record = std::move(record); }
    bool Failed() const { return _errors > 0; }
    int Errors() const { return _errors; }
    void ClearErrors() { _errors = 0; }

    // Each reader returns true when the field was present and valid. A missing optional field is
    // not an error and leaves `out` untouched.
    bool Float(const nlohmann::json& obj, std::string_view key, float& out, bool required = true);
    bool Int(const nlohmann::json& obj, std::string_view key, int& out, bool required = true);
    bool Bool(const nlohmann::json& obj, std::string_view key, bool& out, bool required = true);
    bool String(const nlohmann::json& obj, std::string_view key, std::string& out, bool required = true);
    // The array or object under key, or null (logged when required and missing or of another type).
    const nlohmann::json* Array(const nlohmann::json& obj, std::string_view key, bool required = true);
    const nlohmann::json* Object(const nlohmann::json& obj, std::string_view key, bool required = true);

    // An enumeration stored as its 32-bit value; values outside [lo, hi] are errors.
    template <class E>
    bool Enum(const nlohmann::json& obj, std::string_view key, E& out, int lo, int hi, bool required = true) {
        int v = 0;
        if (!Int(obj, key, v, required)) return false;
        if (v < lo || v > hi) {
            Fail(key, "value " + std::to_string(v) + " is not a member (" + std::to_string(lo) + ".." +
                          std::to_string(hi) + ")");
            return false;
        }
        out = static_cast<E>(v);
        return true;
    }

    // Range checks after a successful read.
    bool RequireRange(std::string_view key, float v, float lo, float hi);

    // Logs "<file>: record '<record>': field '<prefix><key>': <problem>" and marks the record broken.
    void Fail(std::string_view key, std::string_view problem);

    // Field names of nested objects are reported with their path ("commonStats.attack").
    class Scope {
    public:
        Scope(JsonReader& r, std::string_view part) : _r(r), _saved(r._prefix) { r._prefix += std::string(part) + "."; }
        ~Scope() { _r._prefix = _saved; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        JsonReader& _r;
        std::string _saved;
    };

private:
    const nlohmann::json* Lookup(const nlohmann::json& obj, std::string_view key, bool required);

    std::string _file;
    std::string _record;
    std::string _prefix;
    int _errors = 0;
};

}  // namespace Core::ToolKits
