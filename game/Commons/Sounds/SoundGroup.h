#pragma once
// One sound event of the game (a click, a footstep, a music track, a voice line): its entries,
// how one is chosen, its kind, looping and chance.
#include <string>
#include <vector>

#include "Commons/Sounds/Audio.h"
#include "Commons/Sounds/PlayType.h"
#include "Commons/Sounds/SoundType.h"

namespace Engine {
class JsonField;
}

namespace Commons::Sounds {

class SoundGroup {
public:
    // Identity for the concurrency counters. Empty in the data means "generate one": UniqueId()
    // does so on first use and keeps it for the rest of the run.
    mutable std::string uniqueId;
    float probability = 1;
    bool loop = false;
    PlayType playType = PlayType::RandomOne;
    SoundType soundType = SoundType::Null;
    float intervalTime = 0;  // authored, not used
    std::vector<Audio> audios;

    const std::string& UniqueId() const;
    // Authoring hook: scene voices always pick one entry.
    void OnSoundTypeChange();
    SoundGroup Clone() const { return *this; }

    // Reads a group object, or a string naming a group of the shared library. Clips are resolved
    // by name; a clip without a file is reported once (warning) and left empty, which makes the
    // group unplayable rather than the game broken.
    static void FromJson(const Engine::JsonField& j, SoundGroup& out);
};

}  // namespace Commons::Sounds
