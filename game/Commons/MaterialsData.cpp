/*
 * Loads named materials from JSON and hands them out by name. FromJson checks each mapping,
 * creates its material from the shader and sets the starting properties. Initialize then indexes
 * the mappings, and GetMaterial searches only that index, so it finds nothing until Initialize has
 * run. Mappings added later need another Initialize.
 */
#include "Commons/MaterialsData.h"

#include "Core/ToolKits/Log.h"
#include "assets/JsonField.h"

namespace Commons {

void MaterialsData::Initialize() {
    _materialsLookup.clear();
    // Entries without a material are passed over, so they neither block a later mapping of the
    // same name nor hide the warning in GetMaterial.
    for (const MaterialMapping& m : materialMappings)
        if (m.material) _materialsLookup.emplace(m.name, m.material);  // emplace keeps the first
}

Engine::MaterialPtr MaterialsData::GetMaterial(MaterialName name) const {
    auto it = _materialsLookup.find(name);
    if (it == _materialsLookup.end()) {
        Core::ToolKits::Log::Warning("找不到材质 {}", MaterialNameText(name));
        return nullptr;
    }
    // Every caller gets the same material object, so an edit through one pointer shows for all of
    // them.
    return it->second;
}

void MaterialsData::FromJson(const Engine::JsonField& j, MaterialsData& out) {
    Engine::JsonField folders = j["searchFolders"];
    for (size_t i = 0; i < folders.Size(); ++i) out.searchFolders.push_back(folders[i].String());
    Engine::JsonField list = j["materialMappings"];
    for (size_t i = 0; i < list.Size(); ++i) {
        Engine::JsonField m = list[i];
        Engine::JsonField name = m["name"];
        MaterialMapping mapping;
        // A name may be the member's text or its number: "SpriteGray" and 1 mean the same.
        if (name.Raw() && name.Raw()->is_string()) {
            const std::string text = name.String();
            auto n = MaterialNameFromText(text);
            if (!n) {
                name.Error("\"" + text + "\" is not a MaterialName");
                continue;
            }
            mapping.name = *n;
        } else {
            // The fallback -1 matches no member, so it ends in the error below.
            const int v = name.Int(-1);
            if (v != 0 && v != 1) {
                name.Error("value " + std::to_string(v) + " is not a MaterialName");
                continue;
            }
            mapping.name = static_cast<MaterialName>(v);
        }
        Engine::JsonField shader = m["shader"];
        const std::string shaderName = shader.String();
        // Checked before Create, so a mapping with an empty or unknown shader is reported and
        // dropped.
        if (shaderName.empty() || !Engine::Shaders::Find(shaderName)) {
            shader.Error(shaderName.empty() ? "a mapping needs a shader" : "\"" + shaderName + "\" is not a shader");
            continue;
        }
        mapping.material = Engine::Material::Create(shaderName, std::string(MaterialNameText(mapping.name)));
        // Starting values: numbers become floats, arrays of four become colours.
        Engine::JsonField props = m["properties"];
        if (props.Raw() && props.Raw()->is_object()) {
            for (auto it = props.Raw()->begin(); it != props.Raw()->end(); ++it) {
                // The JSON key is itself the shader property's name.
                const int id = Engine::PropId(it.key());
                Engine::JsonField v = props[it.key()];
                if (it->is_number()) {
                    mapping.material->SetFloat(id, v.Float());
                } else if (it->is_array() && it->size() == 4) {
                    mapping.material->SetColor(id, {v[size_t{0}].Float(), v[size_t{1}].Float(), v[size_t{2}].Float(), v[size_t{3}].Float()});
                } else {
                    // Only this property is skipped; the mapping and its other properties are
                    // kept.
                    v.Error("a material property is a number or four colour values");
                }
            }
        }
        out.materialMappings.push_back(std::move(mapping));
    }
}

}  // namespace Commons
