#pragma once
// Files and data assets. Every file the engine or the game reads goes through Assets::ReadFile, so
// a browser build can serve them from a preloaded package instead of a disk.
//
// Data assets are JSON files under the assets folder, turned into immutable C++ objects:
//   struct EquipmentData {
//       static void FromJson(const Engine::JsonField& j, EquipmentData& out);  // missing fields keep defaults
//       void Validate(const Engine::JsonField& j) const;                        // optional content checks
//   };
//   auto sword = Engine::Assets::Get<EquipmentData>("SO/Equipments/sword");
//   auto all = Engine::Assets::GetFolder<EquipmentData>("SO/Equipments");     // file-name byte order
// A type without those members registers its functions with Assets::RegisterType<T>(from, validate).
// Errors name the file and the field: "SO/Equipments/sword.json: field 'modifiers[2].value':
// expected a number". Results (missing ones too) are cached for the run.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "assets/JsonField.h"

namespace Engine::Assets {

// ---- files ------------------------------------------------------------------------------------
// The assets folder: BREADFRONT_ASSETS from the environment, else the build's asset directory.
std::string Root();
void SetRoot(std::string dir);  // tests: a fixture folder; clears the data asset cache
// Relative paths are under Root(); absolute paths (the preferences file) are used as they are.
// Empty result when the file cannot be read; the caller decides how to report it.
std::optional<std::vector<uint8_t>> ReadFile(std::string_view path);
std::optional<std::string> ReadText(std::string_view path);
// Files directly in a folder under Root() with this extension, as relative paths ("SO/BuffCards/a.json"),
// in file-name byte order (not locale order) so every platform loads them alike.
std::vector<std::string> ListFolder(std::string_view folder, std::string_view extension = ".json");
// Every file below a folder (recursive), same order rules; for the content check.
std::vector<std::string> ListTree(std::string_view folder, std::string_view extension = ".json");

// ---- data assets ------------------------------------------------------------------------------
template <class T>
using FromJsonFn = void (*)(const JsonField&, T&);
template <class T>
using ValidateFn = void (*)(const JsonField&, const T&);

template <class T>
void RegisterType(FromJsonFn<T> fromJson, ValidateFn<T> validate = nullptr);
template <class T>
std::shared_ptr<const T> Get(std::string_view path);  // ".json" may be left out
template <class T>
std::vector<std::shared_ptr<const T>> GetFolder(std::string_view folder);
void ClearCache();

// Content check: parses every JSON file below Root() and runs the loader of every declared file
// or folder. Problems are logged as errors; returns how many files were looked at.
template <class T>
void DeclareFolder(std::string folder);
template <class T>
void DeclareFile(std::string path);
int CheckAll();
void Undeclare(std::string_view pathOrFolder);

// ---- implementation ---------------------------------------------------------------------------
namespace Detail {
// A parsed document, or nothing (the reason was logged).
std::shared_ptr<const JsonDocument> LoadDocument(const std::string& path);
std::string NormalisePath(std::string_view path);
struct CacheEntry {
    bool loaded = false;
    std::shared_ptr<const void> value;
};
CacheEntry& CacheSlot(std::type_index type, const std::string& path);  // stable reference
void AddDeclared(std::string what, std::function<void()> load);
void RemoveDeclared(std::string_view what);
void LogNoLoader(const std::string& path, const char* typeName);

template <class T>
struct Registered {
    static inline FromJsonFn<T> fromJson = nullptr;
    static inline ValidateFn<T> validate = nullptr;
};

template <class T, class = void>
struct HasStaticFromJson : std::false_type {};
template <class T>
struct HasStaticFromJson<T, std::void_t<decltype(T::FromJson(std::declval<const JsonField&>(), std::declval<T&>()))>>
    : std::true_type {};
template <class T, class = void>
struct HasValidate : std::false_type {};
template <class T>
struct HasValidate<T, std::void_t<decltype(std::declval<const T&>().Validate(std::declval<const JsonField&>()))>>
    : std::true_type {};

template <class T>
std::shared_ptr<const T> Build(const std::string& path) {
    auto doc = LoadDocument(path);
    if (!doc) return nullptr;
    auto value = std::make_shared<T>();
    JsonField root = doc->Root();
    if (Registered<T>::fromJson) {
        Registered<T>::fromJson(root, *value);
    } else if constexpr (HasStaticFromJson<T>::value) {
        T::FromJson(root, *value);
    } else {
        LogNoLoader(path, typeid(T).name());
        return nullptr;
    }
    if (Registered<T>::validate) Registered<T>::validate(root, *value);
    else if constexpr (HasValidate<T>::value) value->Validate(root);
    return value;
}
}  // namespace Detail

template <class T>
void RegisterType(FromJsonFn<T> fromJson, ValidateFn<T> validate) {
    Detail::Registered<T>::fromJson = fromJson;
    Detail::Registered<T>::validate = validate;
}

template <class T>
std::shared_ptr<const T> Get(std::string_view path) {
    std::string p = Detail::NormalisePath(path);
    Detail::CacheEntry& e = Detail::CacheSlot(std::type_index(typeid(T)), p);
    if (!e.loaded) {
        // Marked first: a missing or broken file is remembered too (reported once per run), and an
        // asset that refers back to itself while loading gets nothing instead of recursing.
        e.loaded = true;
        e.value = Detail::Build<T>(p);
    }
    return std::static_pointer_cast<const T>(e.value);
}

namespace Detail {
template <class T>
struct FolderOf {};  // cache key type of a folder listing of T
}  // namespace Detail

template <class T>
std::vector<std::shared_ptr<const T>> GetFolder(std::string_view folder) {
    using List = std::vector<std::shared_ptr<const T>>;
    std::string f(folder);
    while (!f.empty() && f.back() == '/') f.pop_back();
    // Listed once per run: spawning equipment by id must not walk the file system every time.
    Detail::CacheEntry& e = Detail::CacheSlot(std::type_index(typeid(Detail::FolderOf<T>)), f);
    if (!e.loaded) {
        e.loaded = true;
        auto list = std::make_shared<List>();
        for (const std::string& file : ListFolder(f, ".json"))
            if (auto v = Get<T>(file)) list->push_back(std::move(v));
        e.value = std::move(list);
    }
    return *std::static_pointer_cast<const List>(e.value);
}

template <class T>
void DeclareFolder(std::string folder) {
    std::string f = folder;
    Detail::AddDeclared(std::move(folder), [f] { GetFolder<T>(f); });
}
inline void Undeclare(std::string_view pathOrFolder) { Detail::RemoveDeclared(pathOrFolder); }
template <class T>
void DeclareFile(std::string path) {
    std::string p = path;
    Detail::AddDeclared(std::move(path), [p] { Get<T>(p); });
}

}  // namespace Engine::Assets
