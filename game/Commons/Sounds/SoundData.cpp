/*
 * Loads a list of name-to-group pairs and answers lookups from a map built out of it. FromJson
 * only fills soundsMappings; until Initialize has run, GetSoundList finds nothing.
 */
#include "Commons/Sounds/SoundData.h"

#include "assets/JsonField.h"

namespace Commons::Sounds {

void SoundData::Initialize() {
    _soundsLookup.clear();
    for (const SoundMapping& m : soundsMappings) {
        // The group's identity is fixed before it is copied, so every copy counts as one group.
        m.sounds.UniqueId();
        _soundsLookup[m.name] = m.sounds;
    }
}

// The pointer refers into the lookup map, so running Initialize again, which clears that map,
// invalidates it.
const SoundGroup* SoundData::GetSoundList(SoundName soundName) const {
    auto it = _soundsLookup.find(soundName);
    return it == _soundsLookup.end() ? nullptr : &it->second;
}

void SoundData::FromJson(const Engine::JsonField& j, SoundData& out) {
    Engine::JsonField folders = j["searchFolders"];
    for (size_t i = 0; i < folders.Size(); ++i) out.searchFolders.push_back(folders[i].String());
    out.OutputPath = j["OutputPath"].String();
    Engine::JsonField list = j["soundsMappings"];
    for (size_t i = 0; i < list.Size(); ++i) {
        Engine::JsonField m = list[i];
        Engine::JsonField name = m["name"];
        int v = name.Int(-1);
        if (!IsSoundName(v)) {
            // A bad name costs only its own entry; the rest of the list still loads. A missing
            // name reads as -1.
            name.Error("value " + std::to_string(v) + " is not a SoundName");
            continue;
        }
        SoundMapping mapping;
        mapping.name = static_cast<SoundName>(v);
        SoundGroup::FromJson(m["sounds"], mapping.sounds);
        out.soundsMappings.push_back(std::move(mapping));
    }
}

}  // namespace Commons::Sounds
