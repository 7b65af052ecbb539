#include "prefs/Prefs.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/App.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include "assets/Assets.h"
#include "core/Frame.h"
#include "log/Log.h"

namespace fs = std::filesystem;

namespace Engine::Prefs {
namespace {
struct Store {
    nlohmann::json values = nlohmann::json::object();
    std::string path;  // empty: memory only
    bool dirty = false;
    bool writeFailed = false;  // one warning per failing streak, not one per frame
    bool configured = false;   // UseMemory/UseFile chosen (or chosen for the caller on first use)
};
Store& S() {
    static Store s;
    return s;
}

void FlushHook() { Flush(); }
void ResetHook() {
    Store& s = S();
    s = Store{};
}
void Ensure() {
    Frame::AddPhaseHook(Phase::EndOfFrame, &FlushHook);
    Frame::AddResetHook(&ResetHook);
    if (!S().configured) {
        // The windowed game keeps its settings on disk without anyone asking; headless runs and
        // tests stay in memory.
        S().configured = true;
        if (!App::IsHeadless()) UseDefaultFile();
    }
}

std::string Where() {
    const std::string& p = S().path;
    return p.empty() ? std::string("preferences") : p;
}

const nlohmann::json* Find(std::string_view key) {
    const auto& v = S().values;
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

void Load() {
    Store& s = S();
    s.values = nlohmann::json::object();
    s.dirty = false;
    auto text = Assets::ReadText(s.path);
    if (!text) {
        Log::Warning("{}: preferences file missing or unreadable; using defaults", s.path);
        return;
    }
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        // The next save rewrites the file; the broken one is kept beside it, so nothing the
        // player had is thrown away unseen.
        const std::string kept = s.path + ".broken";
        std::error_code ec;
        fs::copy_file(s.path, kept, fs::copy_options::overwrite_existing, ec);
        Log::Warning("{}: preferences file is corrupted ({}); using defaults, the next save rewrites it{}", s.path,
                     j.is_discarded() ? "not valid JSON" : "not a JSON object",
                     ec ? std::string() : " (the broken file is kept as " + kept + ")");
        return;
    }
    s.values = std::move(j);
}
}  // namespace

int ReadInt(std::string_view key, int def) {
    Ensure();
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned() ? v->get<uint64_t>() <= uint64_t(INT32_MAX)
                                    : (v->get<int64_t>() >= INT32_MIN && v->get<int64_t>() <= INT32_MAX))
            return static_cast<int>(v->get<int64_t>());
    }
    Log::Warning("{}: key '{}' holds {} {}, not an integer; using {}", Where(), key, v->type_name(), v->dump(), def);
    return def;
}

float ReadFloat(std::string_view key, float def) {
    Ensure();
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    if (v->is_number()) {
        double d = v->get<double>();
        if (std::isfinite(d) && std::fabs(d) <= 3.4e38) return static_cast<float>(d);
    }
    Log::Warning("{}: key '{}' holds {} {}, not a float; using {}", Where(), key, v->type_name(), v->dump(), def);
    return def;
}

void WriteInt(std::string_view key, int value) {
    Ensure();
    auto& slot = S().values[std::string(key)];
    if (slot.is_number_integer() && slot.get<int64_t>() == value) return;
    slot = value;
    S().dirty = true;
}

void WriteFloat(std::string_view key, float value) {
    Ensure();
    if (!std::isfinite(value)) {
        // JSON has no NaN: it would be saved as null and read back as "missing".
        Log::Warning("{}: refused to store {} for key '{}'", Where(), value, key);
        return;
    }
    auto& slot = S().values[std::string(key)];
    if (slot.is_number_float() && slot.get<double>() == static_cast<double>(value)) return;
    slot = static_cast<double>(value);
    S().dirty = true;
}

bool Contains(std::string_view key) {
    Ensure();
    return Find(key) != nullptr;
}

void DeleteKey(std::string_view key) {
    Ensure();
    auto& v = S().values;
    auto it = v.find(key);
    if (it == v.end()) return;
    v.erase(it);
    S().dirty = true;
}

void UseMemory() {
    S() = Store{};
    S().configured = true;
    Ensure();
}

void UseFile(std::string path) {
    Store& s = S();
    s = Store{};
    s.configured = true;
    // Absolute, so reading (through the assets layer, which roots relative paths at the assets
    // folder) and writing (relative to the working directory) mean the same file.
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    s.path = ec ? std::move(path) : abs.string();
    Ensure();
    Load();
}

void UseDefaultFile() {
    std::string dir = Backend::PreferenceDirectory();
    if (dir.empty()) {
        Log::Warning("no preference folder available; settings are kept for this run only");
        UseMemory();
        return;
    }
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    UseFile(dir + "prefs.json");
}

std::string FilePath() { return S().path; }

void PersistFolder() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (typeof window !== 'undefined' && window.breadfrontPersist) window.breadfrontPersist();
    });
#endif
}
bool IsDirty() { return S().dirty; }

bool Flush() {
    Store& s = S();
    if (!s.dirty) return true;
    if (s.path.empty()) {
        s.dirty = false;
        return true;
    }
    const std::string tmp = s.path + ".tmp";
    std::error_code ec;
    fs::path parent = fs::path(s.path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    bool ok = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) {
            out << s.values.dump(2) << '\n';
            out.flush();
            ok = bool(out);
        }
    }
    // Rename replaces the old file in one step: readers see the old or the new file, never half.
    if (ok) {
        fs::rename(tmp, s.path, ec);
        ok = !ec;
    }
    if (!ok) {
        std::error_code rm;
        if (!fs::is_directory(tmp, rm)) fs::remove(tmp, rm);
        if (!s.writeFailed) Log::Warning("{}: could not save preferences{}{}", s.path, ec ? ": " : "", ec ? ec.message() : "");
        s.writeFailed = true;
        s.dirty = false;  // retried on the next write, not every frame
        return false;
    }
    s.writeFailed = false;
    s.dirty = false;
    return true;
}

}  // namespace Engine::Prefs
