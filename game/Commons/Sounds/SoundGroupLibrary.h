#pragma once
// Sound groups that components and definition records name by id: character voices and sounds,
// projectile and particle sounds, interface controls. One data file holds a list of groups; the
// id is the group's uniqueId.
#include <map>
#include <string>
#include <string_view>

#include "Commons/Sounds/SoundGroup.h"

namespace Engine {
class JsonField;
}

namespace Commons::Sounds {

class SoundGroupLibrary {
public:
    static constexpr const char* kAssetPath = "SO/Sounds/SoundGroups";

    std::map<std::string, SoundGroup, std::less<>> groups;

    // Null for an unknown id.
    const SoundGroup* Find(std::string_view id) const;

    static void FromJson(const Engine::JsonField& j, SoundGroupLibrary& out);

    // A copy of the shipped library's group with this id, for components the scene builders
    // make; an unknown id is logged and gives an empty group (which plays nothing).
    static SoundGroup Shipped(std::string_view id);
};

}  // namespace Commons::Sounds
