/*
 * Turns JSON files under the assets folder into fields that know their own location, and keeps the
 * state behind the typed asset templates. A typed load normalises its path, takes a cache slot and
 * calls LoadDocument, which reads the text through ReadFile and parses it. The loader then walks
 * the result through JsonField, whose getters log a complaint and fall back to a default instead
 * of throwing. The root folder, the cache and the declared loaders share one State object, and
 * changing the root empties the cache.
 */
#include "assets/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Frame.h"
#include "log/Log.h"

namespace fs = std::filesystem;

namespace Engine {

// ---- JsonField --------------------------------------------------------------------------------
namespace {
// File() returns a reference, so its fallback has to be an object that outlives the call.
const std::string kNoFile = "(no file)";
const char* TypeName(const nlohmann::json& j) { return j.type_name(); }
}  // namespace

const std::string& JsonField::File() const { return _doc ? _doc->File() : kNoFile; }

// The document root has an empty path, so its messages name only the file.
std::string JsonField::Describe(std::string_view message) const {
    if (_path.empty()) return fmt::format("{}: {}", File(), message);
    return fmt::format("{}: field '{}': {}", File(), _path, message);
}
// The document is reached through a const pointer, so its error count is mutable. A field without
// a document still logs, but nothing is counted.
void JsonField::Error(std::string_view message) const {
    if (_doc) ++_doc->_errors;
    Log::Error(Describe(message));
}
void JsonField::Warning(std::string_view message) const { Log::Warning(Describe(message)); }

// A missing parent still yields a child carrying the full path, so j["a"]["b"] can be chained
// without checks and simply reads as missing at the end. Below the root the key stands alone;
// deeper down it is joined with a dot, as in "effects.chance".
JsonField JsonField::operator[](std::string_view key) const {
    std::string path = _path.empty() ? std::string(key) : _path + "." + std::string(key);
    if (!Exists()) return JsonField(_doc, nullptr, std::move(path));
    if (!_value->is_object()) {
        // The set is keyed by the value's address, which stays put because the document owns the
        // tree and never changes it. A second lookup in the same misshapen value finds the address
        // there and stays quiet.
        if (!_doc || _doc->_shapeReported.insert(_value).second)
            Error(fmt::format("expected an object, found {}", TypeName(*_value)));
        return JsonField(_doc, nullptr, std::move(path));
    }
    auto it = _value->find(key);
    return JsonField(_doc, it == _value->end() ? nullptr : &*it, std::move(path));
}

JsonField JsonField::operator[](std::size_t index) const {
    std::string path = fmt::format("{}[{}]", _path, index);
    if (!Exists()) return JsonField(_doc, nullptr, std::move(path));
    if (!_value->is_array()) {
        if (!_doc || _doc->_shapeReported.insert(_value).second)
            Error(fmt::format("expected an array, found {}", TypeName(*_value)));
        return JsonField(_doc, nullptr, std::move(path));
    }
    // An index past the end gives a missing field without a message, just like an unknown key.
    return JsonField(_doc, index < _value->size() ? &(*_value)[index] : nullptr, std::move(path));
}

std::size_t JsonField::Size() const {
    if (!Exists()) return 0;
    if (!_value->is_array()) {
        if (!_doc || _doc->_shapeReported.insert(_value).second)
            Error(fmt::format("expected an array, found {}", TypeName(*_value)));
        return 0;
    }
    return _value->size();
}

// The keys come out in sorted order, not in the order of the file, because nlohmann::json keeps
// objects in a std::map by default. Anything but an object gives an empty list, silently.
std::vector<std::string> JsonField::Keys() const {
    std::vector<std::string> keys;
    if (!IsObject()) return keys;
    for (auto it = _value->begin(); it != _value->end(); ++it) keys.push_back(it.key());
    return keys;
}

double JsonField::Double(double def) const {
    if (!Exists()) return def;
    if (!_value->is_number()) {
        Error(fmt::format("expected a number, found {}", TypeName(*_value)));
        return def;
    }
    return _value->get<double>();
}

float JsonField::Float(float def) const {
    if (!Exists()) return def;
    double d = Double(def);
    // Tested before the cast, since converting a double beyond float's range is undefined. A wrong
    // type was already reported by Double().
    if (std::fabs(d) > 3.4e38) {
        Error("number out of float range");
        return def;
    }
    return static_cast<float>(d);
}

int JsonField::Int(int def) const {
    if (!Exists()) return def;
    if (_value->is_number_integer()) {
        // Unsigned values above INT64_MAX would wrap in get<int64_t>; test the unsigned form first.
        if (_value->is_number_unsigned() && _value->get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) {
            Error("integer out of range");
            return def;
        }
        // Unsigned values above INT32_MAX are gone by now, so this conversion cannot wrap; the
        // lower bound catches large negative numbers.
        int64_t v = _value->get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) {
            Error("integer out of range");
            return def;
        }
        return static_cast<int>(v);
    }
    if (_value->is_number_float()) {
        double d = _value->get<double>();
        // Lets through whole numbers written as floats: 3.0 gives 3 and 1e3 gives 1000, while 3.5
        // fails the floor test. The range is checked before the cast, which would be undefined
        // outside int.
        if (d == std::floor(d) && d >= INT32_MIN && d <= INT32_MAX) return static_cast<int>(d);
        Error(fmt::format("expected an integer, found {}", d));
        return def;
    }
    Error(fmt::format("expected an integer, found {}", TypeName(*_value)));
    return def;
}

bool JsonField::Bool(bool def) const {
    if (!Exists()) return def;
    if (_value->is_boolean()) return _value->get<bool>();
    if (_value->is_number_integer()) {
        int64_t v = _value->get<int64_t>();
        if (v == 0 || v == 1) return v == 1;
    }
    // Prints the value, not its type, because a number can land here too: 2 reads as "found 2".
    Error(fmt::format("expected true or false, found {}", _value->dump()));
    return def;
}

std::string JsonField::String(std::string_view def) const {
    if (!Exists()) return std::string(def);
    if (!_value->is_string()) {
        Error(fmt::format("expected a string, found {}", TypeName(*_value)));
        return std::string(def);
    }
    return _value->get<std::string>();
}

std::string JsonField::Reference(std::string_view kind, const std::function<bool(const std::string&)>& exists) const {
    std::string name = String();
    // Covers a missing field, an explicit "" and a wrong type that String() has already reported,
    // so none of them gets a second message. With an empty `exists` function, every other name
    // counts as unknown.
    if (name.empty()) return name;
    if (exists && exists(name)) return name;
    Error(fmt::format("unknown {} '{}'", kind, name));
    return {};
}

bool JsonField::CheckRange(double value, double lo, double hi) const {
    // Both ends are inclusive. NaN fails both comparisons and is therefore reported as outside.
    if (value >= lo && value <= hi) return true;
    Error(fmt::format("value {} outside {}..{}", value, lo, hi));
    return false;
}

// ---- files ------------------------------------------------------------------------------------
namespace Assets {
namespace {
struct State {
    std::string root;
    bool rootSet = false;
    // The type is part of the key, so one file can be cached as several types. It has to be a
    // node-based map: Get holds a reference to its slot while the loader may insert further
    // assets.
    std::map<std::pair<std::type_index, std::string>, Detail::CacheEntry> cache;
    std::vector<std::pair<std::string, std::function<void()>>> declared;
};
// Built on first use, so a declaration made during static initialisation finds it ready.
State& S() {
    static State s;
    return s;
}

bool IsAbsolute(std::string_view p) { return !p.empty() && (p[0] == '/' || p[0] == '\\' || (p.size() > 1 && p[1] == ':')); }

// An empty part adds no slash, so listing "" means the root folder itself.
std::string Join(const std::string& root, std::string_view rel) {
    if (rel.empty()) return root;
    if (root.empty()) return std::string(rel);
    return root + "/" + std::string(rel);
}

std::vector<std::string> List(std::string_view folder, std::string_view extension, bool recursive) {
    std::vector<std::string> out;
    std::string base = std::string(folder);
    while (!base.empty() && base.back() == '/') base.pop_back();
    fs::path dir = Join(Root(), base);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        Log::Warning("assets: folder '{}' not found under {}", base, Root());
        return out;
    }
    auto add = [&](const fs::directory_entry& e) {
        std::error_code fec;
        if (!e.is_regular_file(fec)) return;
        std::string name = e.path().filename().string();
        // The length is compared first because the subtraction would wrap for a name shorter than
        // the extension. An empty extension matches every file.
        if (!extension.empty() && (name.size() < extension.size() ||
                                   name.compare(name.size() - extension.size(), extension.size(), extension) != 0))
            return;
        std::string rel = fs::relative(e.path(), Root(), fec).generic_string();
        out.push_back(fec ? Join(base, name) : rel);
    };
    if (recursive) {
        // Increments report through ec instead of throwing; an error ends the walk and keeps what
        // was gathered so far.
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) add(*it);
    } else {
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) add(*it);
    }
    // std::string compares as unsigned bytes: file-name byte order, independent of the locale.
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

// The environment is consulted once, on the first call, and not at all if SetRoot came earlier. An
// empty variable counts as unset.
std::string Root() {
    State& s = S();
    if (!s.rootSet) {
        s.rootSet = true;
        const char* env = std::getenv("BREADFRONT_ASSETS");
#ifdef BF_ASSET_DIR
        s.root = env && *env ? env : BF_ASSET_DIR;
#else
        s.root = env && *env ? env : "assets";
#endif
        while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
    }
    return s.root;
}

void SetRoot(std::string dir) {
    State& s = S();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    s.root = std::move(dir);
    s.rootSet = true;
    // Cache keys are mostly relative paths, which would mean other files under the new root.
    // Declared loaders stay, as they hold only paths.
    s.cache.clear();
}

// The single place that touches the file system for reading.
std::optional<std::vector<uint8_t>> ReadFile(std::string_view path) {
    std::string full = IsAbsolute(path) ? std::string(path) : Join(Root(), path);
    std::error_code ec;
    if (fs::is_directory(full, ec)) return std::nullopt;
    // Opened at the end so that tellg() gives the size; the seek back to 0 has to come before the
    // read.
    std::ifstream in(full, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // One read of the whole file: the sounds and pictures read at start are megabytes, and a
    // character-by-character copy of them was a good part of the time to the first frame.
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file is a success with no bytes, while a short read counts as unreadable.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadText(std::string_view path) {
    auto bytes = ReadFile(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::vector<std::string> ListFolder(std::string_view folder, std::string_view extension) {
    return List(folder, extension, false);
}
std::vector<std::string> ListTree(std::string_view folder, std::string_view extension) {
    return List(folder, extension, true);
}

// Must not run from inside a loader, because Get still holds a reference to the slot it is
// filling. Assets already handed out live on through their shared pointers.
void ClearCache() { S().cache.clear(); }

// The first pass parses directly, past the cache; the declared loaders go through it, so an asset
// loaded earlier is not built again. The result counts files, not problems.
int CheckAll() {
    int files = 0;
    for (const std::string& f : ListTree("", ".json")) {
        ++files;
        Detail::LoadDocument(f);  // syntax of every file, declared or not
    }
    auto declared = S().declared;  // a loader may declare more
    for (auto& [what, load] : declared) load();
    return files;
}

namespace Detail {
// Gives different spellings of a path one cache key: ".\SO\sword" becomes "SO/sword.json".
std::string NormalisePath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    while (p.rfind("./", 0) == 0) p.erase(0, 2);
    std::size_t slash = p.find_last_of('/');
    std::size_t dot = p.find_last_of('.');
    // Only a dot after the last slash counts as an extension, so "v1.2/sword" still gets ".json"
    // while "sword.v2" is left alone.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) p += ".json";
    return p;
}

std::shared_ptr<const JsonDocument> LoadDocument(const std::string& path) {
    auto text = ReadText(path);
    if (!text) {
        Log::Error("{}: cannot read the file (assets folder {})", path, Root());
        return nullptr;
    }
    // Parse without exceptions: a broken file is one error message, never an abort.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        // Parse again only to get the position for the message.
        std::string why = "syntax error";
        try {
            nlohmann::json again = nlohmann::json::parse(*text);
        } catch (const nlohmann::json::exception& e) {  // parse_error, or out_of_range for a number too large
            why = e.what();
        }
        Log::Error("{}: invalid JSON: {}", path, why);
        return nullptr;
    }
    // Fields point into this document without owning it. Build keeps it alive while the loader and
    // the validation run, so a loader must not store a JsonField in its result.
    return std::make_shared<const JsonDocument>(path, std::move(j));
}

// Creates an unloaded entry when there is none. The reference holds until the cache is cleared.
CacheEntry& CacheSlot(std::type_index type, const std::string& path) { return S().cache[{type, path}]; }

void RemoveDeclared(std::string_view what) {
    auto& d = S().declared;
    d.erase(std::remove_if(d.begin(), d.end(), [&](const auto& e) { return e.first == what; }), d.end());
}

// The name alone identifies a declaration: declaring it again replaces the loader but keeps its
// place in the order.
void AddDeclared(std::string what, std::function<void()> load) {
    auto& d = S().declared;
    for (auto& e : d)
        if (e.first == what) { e.second = std::move(load); return; }
    d.emplace_back(std::move(what), std::move(load));
}

void LogNoLoader(const std::string& path, const char* typeName) {
    Log::Error("{}: no loader registered for data type {}", path, typeName);
}
}  // namespace Detail
}  // namespace Assets
}  // namespace Engine
