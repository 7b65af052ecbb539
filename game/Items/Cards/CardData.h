#pragma once
// The authored definition record of one kind of character. It is read-only at run time: a
// character copies what it needs (GetStats hands out fresh objects), so one record serves every
// instance of its kind.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "Characters/Common/BaseStats.h"
#include "Items/Cards/ResistanceList.h"

namespace Core::ToolKits {
class JsonReader;
}

namespace Items::Cards {

class CardData {
public:
    // The eight level-1 values every character has.
    struct CommonStats {
        float attack = 0;
        float defense = 0;
        float health = 0;
        float attSpeed = 0;   // attacks per second
        float attRange = 0;   // cells
        float critRate = 0;   // 0..1
        float critMult = 0;   // damage factor
        float moveSpeed = 0;  // world units per second
    };

    // One voice line slot: the sound group to play (by its id in the voice data), its sound type
    // (the sound system's SoundType value) and its play probability.
    struct VoiceSound {
        std::string soundGroup;
        int soundType = 0;
        float probability = 1;
    };

    // Sound type values used by the authoring defaults (the sound system's SoundType).
    static constexpr int UiVoiceSoundType = 3;
    static constexpr int SceneVoiceSoundType = 4;

    // Defaults are the authoring defaults: world voices for the character's own lines, an
    // interface voice for the guide click.
    struct VoiceGroup {
        VoiceSound idleSounds{{}, SceneVoiceSoundType, 0.1f};
        VoiceSound attackSounds{{}, SceneVoiceSoundType, 0.1f};
        VoiceSound receiveDamageSounds{{}, SceneVoiceSoundType, 0.5f};
        VoiceSound deathSounds{{}, SceneVoiceSoundType, 0.5f};
        VoiceSound guideClickedSounds{{}, UiVoiceSoundType, 1.0f};
    };

    CardData();
    CardData(const CardData&) = default;
    CardData& operator=(const CardData&) = default;
    virtual ~CardData() = default;

    std::string charId;
    std::string characterTemplate;  // resource path of the character's template
    std::string charName;
    std::string description;
    CommonStats commonStats;
    float resistance = 0;  // floor of every resistance type
    std::vector<ResistanceList> resistanceList;
    std::vector<Characters::Common::BaseStats> extraStats;
    std::string cardSprite;
    VoiceGroup voiceGroup;

    // Fresh copies: the eight common stats in key order, then the extra stats in array order.
    std::vector<Characters::Common::BaseStats> GetStats() const;
    // The common value of one of the eight common keys; 0 for any other key (extras included).
    float GetStats(std::string_view statsType) const;

    // Authoring actions.
    void UpdateCharId();
    void OnSoundTypeChange();

    // Fills the fields shared by every record kind. Problems are logged through the reader (file,
    // record, field); the caller rejects the record when the reader has failed.
    bool ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& reader);

private:
    static std::string TickId();
};

}  // namespace Items::Cards
