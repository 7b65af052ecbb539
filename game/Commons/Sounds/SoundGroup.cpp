/*
 * Reads one sound group from JSON, either written out in full or as an id resolved through the
 * shared library, and gives groups their identity on demand.
 */
#include "Commons/Sounds/SoundGroup.h"

#include "Commons/Sounds/SoundGroupLibrary.h"
#include "assets/Assets.h"
#include "assets/JsonField.h"
#include "audio/Clips.h"
#include "random/Random.h"

namespace Commons::Sounds {

const std::string& SoundGroup::UniqueId() const {
    // The id is created on first call, so copies taken before that would each generate their own
    // and count as different groups.
    if (uniqueId.empty()) uniqueId = Engine::Random::Guid();
    return uniqueId;
}

void SoundGroup::OnSoundTypeChange() {
    if (soundType == SoundType::Scene_Voice) playType = PlayType::RandomOne;
}

void SoundGroup::FromJson(const Engine::JsonField& j, SoundGroup& out) {
    // A plain string names a group of the shared library ("Fx_levelup"), so components and
    // particle data need not repeat the group.
    if (j.Raw() && j.Raw()->is_string()) {
        std::string id = j.String();
        auto lib = Engine::Assets::Get<SoundGroupLibrary>(SoundGroupLibrary::kAssetPath);
        const SoundGroup* g = lib ? lib->Find(id) : nullptr;
        if (!g) {
            j.Error("unknown sound group '" + id + "'");
            out = SoundGroup{};
            return;
        }
        // The copy includes uniqueId, so everyone naming this library group shares one identity.
        out = *g;
        return;
    }
    out.uniqueId = j["uniqueId"].String();
    out.probability = j["probability"].Float(1);
    // Out-of-range chances are clamped to the nearer end: 1.4 becomes 1 and -0.2 becomes 0.
    if (j["probability"].Exists() && !j["probability"].CheckRange(out.probability, 0, 1))
        out.probability = out.probability < 0 ? 0.0f : 1.0f;
    out.loop = j["loop"].Bool(false);
    out.playType = j["playType"].Enum(PlayType::RandomOne, 0, 1);
    out.soundType = j["soundType"].Enum(SoundType::Null, 0, 6);
    out.intervalTime = j["intervalTime"].Float(0);
    out.audios.clear();
    Engine::JsonField list = j["audios"];
    for (size_t i = 0; i < list.Size(); ++i) {
        Engine::JsonField e = list[i];
        Audio a;
        a.volume = e["volume"].Float(1);
        std::string clip = e["clip"].String();
        if (clip.empty()) {
            e["clip"].Warning("no clip named");
        } else {
            // A missing file was reported by the clip lookup (once); the entry stays silent.
            a.clip = Engine::Clips::Get(clip);
        }
        // An entry without a clip is still added, keeping the data's length and order; Sound::Play
        // finishes such an entry at once.
        out.audios.push_back(a);
    }
}

}  // namespace Commons::Sounds
