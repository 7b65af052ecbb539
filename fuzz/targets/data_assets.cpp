// Every data asset type the game reads from JSON (characters, waves, equipment, projectiles, skill
// effects, sounds, curves), through the real loader path: the input is a file in a scratch assets
// folder, read by Assets::Get with the type's FromJson and Validate. The first byte picks the type.
#include <array>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/EnemyDataList.h"
#include "Commons/AnimationCurveData.h"
#include "Commons/EnemySpawnData.h"
#include "Commons/Particles/EffectsData.h"
#include "Commons/Sounds/SoundData.h"
#include "Commons/Sounds/SoundGroup.h"
#include "Commons/Sounds/SoundGroupLibrary.h"
#include "Items/Equipments/EquipmentData.h"
#include "Items/Projectiles/ProjectileSO.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "FuzzSupport.h"

namespace {

using Loader = void (*)(std::string_view text);

template <class T>
void Load(std::string_view) {
    Engine::Assets::ClearCache();
    (void)Engine::Assets::Get<T>("fuzz");
}

// Wave tables are read from a parsed document by their own entry point.
void LoadWaves(std::string_view text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return;
    Commons::EnemySpawnData waves;
    (void)Commons::EnemySpawnData::FromJson(j, waves, "fuzz.json");
}

constexpr std::array<Loader, 11> kLoaders = {
    &Load<Characters::Common::AllyDataList>,  &Load<Characters::Common::EnemyDataList>,
    &Load<Commons::AnimationCurveData>,       &LoadWaves,
    &Load<Commons::Particles::EffectsData>,   &Load<Commons::Sounds::SoundData>,
    &Load<Commons::Sounds::SoundGroup>,       &Load<Commons::Sounds::SoundGroupLibrary>,
    &Load<Items::Equipments::EquipmentData>,  &Load<Items::Projectiles::ProjectileSO>,
    &Load<Items::SkillEffects::ProjectileEffect>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Fuzz::Quiet();
        Engine::Assets::SetRoot(Fuzz::ScratchDir());
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    Fuzz::WriteScratch("fuzz.json", data + 1, size - 1);
    kLoaders[data[0] % kLoaders.size()](std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
