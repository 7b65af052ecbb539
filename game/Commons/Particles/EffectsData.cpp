/*
 * Reads the table that pairs effect names with particle files and resolves it to loaded templates.
 * FromJson keeps only mappings with a known name and a particle file that passes its check.
 * Initialize then loads each template and fills the lookup from name to template, so it has to run
 * after the mappings are in place.
 */
#include "Commons/Particles/EffectsData.h"

#include "Commons/Particles/Particle.h"
#include "Core/ToolKits/Log.h"
#include "assets/Assets.h"
#include "assets/JsonField.h"

namespace Commons::Particles {

void EffectsData::Initialize() {
    _map.clear();
    for (const EffectMapping& m : effectMappings) {
        if (m.particleTemplate.empty()) continue;
        Particle* templ = Particle::Template(m.particleTemplate);
        if (!templ) {
            // A template that fails to load leaves its name without an entry from this mapping,
            // and the remaining mappings still load.
            Core::ToolKits::Log::Error("特效 {} 的粒子模板 {} 无法加载", EffectNameText(m.name), m.particleTemplate);
            continue;
        }
        // Plain assignment, so when a name is mapped twice the later template that loads replaces
        // the earlier one.
        _map[m.name] = Engine::Handle<Particle>(templ);
    }
}

void EffectsData::FromJson(const Engine::JsonField& j, EffectsData& out) {
    Engine::JsonField folders = j["searchFolders"];
    for (size_t i = 0; i < folders.Size(); ++i) out.searchFolders.push_back(folders[i].String());
    Engine::JsonField list = j["effectMappings"];
    for (size_t i = 0; i < list.Size(); ++i) {
        Engine::JsonField m = list[i];
        Engine::JsonField name = m["name"];
        EffectMapping mapping;
        // The member's name as text, or its number.
        if (name.Raw() && name.Raw()->is_string()) {
            const std::string text = name.String();
            auto n = EffectNameFromText(text);
            if (!n) {
                name.Error("\"" + text + "\" is not an EffectName");
                continue;
            }
            mapping.name = *n;
        } else {
            const int v = name.Int(-1);
            // The numbering has gaps, so a range test would not do: 105 is a member but 106 is
            // refused.
            if (!IsEffectName(v)) {
                name.Error("value " + std::to_string(v) + " is not an EffectName");
                continue;
            }
            mapping.name = static_cast<EffectName>(v);
        }
        // The check adds ".json" itself, so the table gives the path without its extension.
        mapping.particleTemplate = m["particleTemplate"].Reference("particle file", [](const std::string& path) {
            return Engine::Assets::ReadText(path + ".json").has_value();
        });
        if (mapping.particleTemplate.empty()) {
            // Only an absent field is reported here, but a mapping with an empty template is
            // dropped either way.
            if (!m["particleTemplate"].Exists()) m["particleTemplate"].Error("a mapping needs a particle template");
            continue;
        }
        out.effectMappings.push_back(std::move(mapping));
    }
}

}  // namespace Commons::Particles
