/*
 * Holds the shared sound groups by id, filled from JSON and read through Find, or through Shipped
 * when the caller wants its own copy.
 */
#include "Commons/Sounds/SoundGroupLibrary.h"

#include "assets/Assets.h"
#include "assets/JsonField.h"
#include "log/Log.h"

namespace Commons::Sounds {

const SoundGroup* SoundGroupLibrary::Find(std::string_view id) const {
    auto it = groups.find(id);
    return it == groups.end() ? nullptr : &it->second;
}

void SoundGroupLibrary::FromJson(const Engine::JsonField& j, SoundGroupLibrary& out) {
    Engine::JsonField list = j["groups"];
    for (size_t i = 0; i < list.Size(); ++i) {
        SoundGroup g;
        SoundGroup::FromJson(list[i], g);
        if (g.uniqueId.empty()) {
            list[i]["uniqueId"].Error("a library group needs an id");
            continue;
        }
        if (out.groups.count(g.uniqueId)) {
            list[i]["uniqueId"].Error("id '" + g.uniqueId + "' is used twice");
            // The first group with an id wins; later duplicates are reported and dropped.
            continue;
        }
        // Copied, not moved out of g, so the stored group keeps its own id besides the map key.
        std::string id = g.uniqueId;
        out.groups.emplace(std::move(id), std::move(g));
    }
}

SoundGroup SoundGroupLibrary::Shipped(std::string_view id) {
    auto lib = Engine::Assets::Get<SoundGroupLibrary>(kAssetPath);
    if (const SoundGroup* g = lib ? lib->Find(id) : nullptr) return *g;
    Engine::Log::Warning("{}: 没有声音组 {}", kAssetPath, id);
    // An unknown id yields a default group with no entries.
    return {};
}

}  // namespace Commons::Sounds
