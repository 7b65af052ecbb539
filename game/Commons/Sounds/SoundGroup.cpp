#include "Commons/Sounds/SoundGroup.h"

#include "assets/JsonField.h"
#include "audio/Clips.h"
#include "random/Random.h"

namespace Commons::Sounds {

const std::string& SoundGroup::UniqueId() const {
    if (uniqueId.empty()) uniqueId = Engine::Random::Guid();
    return uniqueId;
}

void SoundGroup::OnSoundTypeChange() {
    if (soundType == SoundType::Scene_Voice) playType = PlayType::RandomOne;
}

void SoundGroup::FromJson(const Engine::JsonField& j, SoundGroup& out) {
    out.uniqueId = j["uniqueId"].String();
    out.probability = j["probability"].Float(1);
    if (j["probability"].Exists()) j["probability"].CheckRange(out.probability, 0, 1);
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
        out.audios.push_back(a);
    }
}

}  // namespace Commons::Sounds
