#include "Commons/Sounds/SoundGroupLibrary.h"

#include "assets/JsonField.h"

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
            continue;
        }
        std::string id = g.uniqueId;
        out.groups.emplace(std::move(id), std::move(g));
    }
}

}  // namespace Commons::Sounds
