#include "audio/Clips.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "assets/Assets.h"
#include "audio/Clip.h"
#include "log/Log.h"

namespace Engine::Clips {
namespace {
struct Store {
    std::vector<std::string> paths = DefaultSearchPaths();
    std::map<std::string, std::shared_ptr<Clip>, std::less<>> byName;
    std::set<std::string, std::less<>> failed;
    std::vector<std::shared_ptr<Clip>> retired;  // handed out before a search-path change
};
Store& St() {
    static Store* s = new Store;
    return *s;
}

// Sounds read and decoded on a thread of their own while the program opens its window; Get takes
// them from here by name. Only plain WAV files that Get itself would pick first are read ahead, so
// the answer (and any warning about a broken file) is the same as without it.
struct Ahead {
#ifndef __EMSCRIPTEN__
    std::thread thread;
#endif
    std::vector<std::string> paths;  // the search paths the files were picked from
    std::map<std::string, std::shared_ptr<Clip>, std::less<>> clips;
};
Ahead& Pre() {
    static Ahead* a = new Ahead;
    return *a;
}
void JoinAhead() {
#ifndef __EMSCRIPTEN__
    if (Pre().thread.joinable()) Pre().thread.join();
#endif
}

// Through the assets layer, so a browser build reads the sounds from its preloaded package.
bool ReadSoundFile(const std::string& path, std::vector<uint8_t>& out) {
    auto bytes = Assets::ReadFile(path);
    if (!bytes) return false;
    out = std::move(*bytes);
    return true;
}
}  // namespace

std::vector<std::string> DefaultSearchPaths() {
    return {std::string(BF_ASSET_DIR) + "/sounds/files", std::string(BF_BUILD_DIR) + "/sounds"};
}

void SetSearchPaths(std::vector<std::string> folders) {
    JoinAhead();
    Pre().clips.clear();
    Store& s = St();
    for (auto& [name, clip] : s.byName) s.retired.push_back(clip);
    s.byName.clear();
    s.failed.clear();
    s.paths = std::move(folders);
}
const std::vector<std::string>& SearchPaths() { return St().paths; }

const Clip* Add(std::shared_ptr<Clip> clip) {
    if (!clip) return nullptr;
    Store& s = St();
    auto it = s.byName.find(clip->Name());
    if (it != s.byName.end()) {
        s.retired.push_back(it->second);
        it->second = std::move(clip);
        s.failed.erase(it->first);
        return it->second.get();
    }
    s.failed.erase(clip->Name());
    auto [pos, ok] = s.byName.emplace(clip->Name(), std::move(clip));
    return pos->second.get();
}

void ForgetFailures() { St().failed.clear(); }

void Prefetch() {
#ifndef __EMSCRIPTEN__
    Ahead& a = Pre();
    if (a.thread.joinable() || !a.clips.empty()) return;
    a.paths = St().paths;
    a.thread = std::thread([&a] {
        namespace fs = std::filesystem;
        std::set<std::string> claimed;
        std::vector<std::pair<std::string, std::string>> wavs;  // name, path
        for (const std::string& folder : a.paths) {
            std::error_code ec;
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(folder, ec)) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            // .ogg before .wav within a folder, as Get looks: a name whose first file is Ogg is left to it.
            for (const char* ext : {".ogg", ".wav"})
                for (const fs::path& f : files) {
                    if (f.extension() != ext) continue;
                    const std::string stem = f.stem().string();
                    if (!claimed.insert(stem).second) continue;
                    if (ext[1] == 'w') wavs.emplace_back(stem, f.string());
                }
        }
        for (const auto& [name, path] : wavs) {
            auto bytes = Assets::ReadFile(path);
            if (!bytes) continue;
            std::string error;
            if (auto clip = Clip::DecodeWav(name, *bytes, error)) a.clips.emplace(name, std::move(clip));
        }
    });
#endif
}

void DropPrefetched() {
    JoinAhead();
    Pre().clips.clear();
}

const Clip* Get(std::string_view name) {
    Store& s = St();
    if (auto it = s.byName.find(name); it != s.byName.end()) return it->second.get();
    JoinAhead();
    if (Ahead& a = Pre(); !a.clips.empty() && a.paths == s.paths)
        if (auto it = a.clips.find(name); it != a.clips.end() && !s.failed.count(name)) {
            std::shared_ptr<Clip> clip = std::move(it->second);
            a.clips.erase(it);
            return Add(std::move(clip));
        }
    if (name.empty() || s.failed.count(name)) return nullptr;
    // Names are plain file stems; anything that could walk out of the sound folders is refused.
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        Log::Warning("音频名 {} 无效", name);
        s.failed.emplace(name);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    bool reported = false;
    for (const std::string& folder : s.paths) {
        for (const char* ext : {".ogg", ".wav"}) {
            std::string path = folder + "/" + std::string(name) + ext;
            if (!ReadSoundFile(path, bytes)) continue;
            std::string error;
            std::shared_ptr<Clip> clip = ext[1] == 'o' ? Clip::DecodeOgg(std::string(name), bytes, error)
                                                       : Clip::DecodeWav(std::string(name), bytes, error);
            if (clip) return Add(std::move(clip));
            // A broken recorded file falls back to the next candidate (the generated sound).
            Log::Warning("音频文件 {} 无法读取：{}", path, error);
            reported = true;
        }
    }
    if (!reported) Log::Warning("找不到音频 {}（在 {} 个目录中查找 .ogg/.wav），以静音代替", name, s.paths.size());
    s.failed.emplace(name);
    return nullptr;
}

}  // namespace Engine::Clips
