#pragma once
// A place in a JSON document that knows its file and its field path, so every complaint about
// authored data can say exactly where it is: "SO/BuffCards/a.json: field 'effects[0].chance':
// expected a number". Reading a missing field quietly gives the default; reading a present field
// of the wrong type logs an error and gives the default.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class JsonField;

// One parsed file and the count of problems found in it.
class JsonDocument {
public:
    JsonDocument(std::string file, nlohmann::json root) : _file(std::move(file)), _root(std::move(root)) {}
    JsonField Root() const;
    const std::string& File() const { return _file; }
    const nlohmann::json& Json() const { return _root; }
    int Errors() const { return _errors; }

private:
    friend class JsonField;
    std::string _file;
    nlohmann::json _root;
    mutable int _errors = 0;
    mutable std::set<const nlohmann::json*> _shapeReported;  // one message per misshapen value
};

class JsonField {
public:
    JsonField(const JsonDocument* doc, const nlohmann::json* value, std::string path)
        : _doc(doc), _value(value), _path(std::move(path)) {}

    bool Exists() const { return _value && !_value->is_null(); }
    bool IsObject() const { return _value && _value->is_object(); }
    bool IsArray() const { return _value && _value->is_array(); }
    const std::string& Path() const { return _path; }  // "modifiers[2].value"; "" for the root
    const std::string& File() const;
    const nlohmann::json* Raw() const { return _value; }

    // Children. A present value of the wrong shape is reported once here; its children then read
    // as missing, so one mistake gives one message.
    JsonField operator[](std::string_view key) const;
    JsonField operator[](std::size_t index) const;
    std::size_t Size() const;  // array length (0 for missing; an error if present but no array)
    std::vector<std::string> Keys() const;

    // Values. Missing (or null) gives the default without a message.
    float Float(float def = 0) const;
    double Double(double def = 0) const;
    int Int(int def = 0) const;            // integral numbers only; 3.0 is accepted, 3.5 is not
    bool Bool(bool def = false) const;     // true/false, or 0/1
    std::string String(std::string_view def = {}) const;
    // An int32 enumeration value that must lie in [lo, hi]; out of range is an error and gives def.
    template <class E>
    E Enum(E def, int lo, int hi) const {
        if (!Exists()) return def;
        int v = Int(static_cast<int>(def));
        if (v < lo || v > hi) {
            Error("value " + std::to_string(v) + " is not one of " + std::to_string(lo) + ".." + std::to_string(hi));
            return def;
        }
        return static_cast<E>(v);
    }
    // A name referring to something resolved at load (a sprite, a template path, a sound group).
    // Missing or "" gives "" quietly; a name `exists` does not know is an error naming the file
    // and field, and also gives "", so the reference stays empty.
    std::string Reference(std::string_view kind, const std::function<bool(const std::string&)>& exists) const;
    // Range checks for Validate: log and report false when outside.
    bool CheckRange(double value, double lo, double hi) const;

    // "file: field 'path': message" as an error (counted on the document).
    void Error(std::string_view message) const;
    void Warning(std::string_view message) const;
    std::string Describe(std::string_view message) const;

private:
    const JsonDocument* _doc;
    const nlohmann::json* _value;
    std::string _path;
};

inline JsonField JsonDocument::Root() const { return JsonField(this, &_root, ""); }

}  // namespace Engine
