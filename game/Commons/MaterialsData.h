#pragma once
// The battle's named materials (assets/SO/MaterialsData.json): each mapping names a material by
// its shader and starting properties. The battle manager builds the lookup on its creation; the
// first mapping of a name wins.
#include <map>
#include <string>
#include <vector>

#include "Commons/MaterialMapping.h"

namespace Engine {
class JsonField;
}

namespace Commons {

class MaterialsData {
public:
    static constexpr const char* AssetPath = "SO/MaterialsData";

    // Authoring aid: folders where editing tools look for materials; not read at run time.
    std::vector<std::string> searchFolders;
    std::vector<MaterialMapping> materialMappings;

    void Initialize();
    // The shared material, or none with the log "找不到材质 {name}". Callers that edit it take a
    // copy first.
    Engine::MaterialPtr GetMaterial(MaterialName name) const;

    static void FromJson(const Engine::JsonField& j, MaterialsData& out);

private:
    std::map<MaterialName, Engine::MaterialPtr> _materialsLookup;
};

}  // namespace Commons
