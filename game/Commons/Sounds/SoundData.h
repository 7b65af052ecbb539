#pragma once
// A data set mapping sound names to groups (one each for effects, music and voices).
#include <map>
#include <string>
#include <vector>

#include "Commons/Sounds/SoundMapping.h"

namespace Engine {
class JsonField;
}

namespace Commons::Sounds {

class SoundData {
public:
    std::vector<std::string> searchFolders;  // authoring settings, not used at run time
    std::string OutputPath;
    std::vector<SoundMapping> soundsMappings;

    // Builds the lookup; a later mapping of the same name replaces an earlier one.
    void Initialize();
    // The group of a name, or null when the name is not mapped.
    const SoundGroup* GetSoundList(SoundName soundName) const;

    static void FromJson(const Engine::JsonField& j, SoundData& out);

private:
    std::map<SoundName, SoundGroup> _soundsLookup;
};

}  // namespace Commons::Sounds
