/*
 * Builds and checks the definition record of one kind of character. The constructor gives a record
 * a clock-based id, and ReadJson then fills the shared fields from a JSON object, counting
 * problems through the reader instead of stopping at the first one. GetStats later turns the
 * numbers into stat objects, or looks up one common value by its key. UpdateCharId and
 * OnSoundTypeChange derive values from characterTemplate: the first takes the id from it, the
 * second restores voice defaults only while it is empty.
 */
#include "Items/Cards/CardData.h"

#include <set>

#include "Characters/Common/StatsType.h"
#include "Core/ToolKits/JsonReader.h"
#include "time/Time.h"

namespace Items::Cards {

using Characters::Common::BaseStats;
using Characters::Common::StatsType;

CardData::CardData() : charId(TickId()) {}

std::string CardData::TickId() { return std::to_string(Engine::Time::ClockTicks()); }

std::vector<BaseStats> CardData::GetStats() const {
    std::vector<BaseStats> stats;
    // Room for the eight common stats plus the extras, so the vector never reallocates while it is
    // filled.
    stats.reserve(8 + extraStats.size());
    stats.emplace_back(StatsType::Attack, commonStats.attack);
    stats.emplace_back(StatsType::Defense, commonStats.defense);
    stats.emplace_back(StatsType::Health, commonStats.health);
    stats.emplace_back(StatsType::AttSpeed, commonStats.attSpeed);
    stats.emplace_back(StatsType::AttRange, commonStats.attRange);
    stats.emplace_back(StatsType::CritRate, commonStats.critRate);
    stats.emplace_back(StatsType::CritMult, commonStats.critMult);
    stats.emplace_back(StatsType::MoveSpeed, commonStats.moveSpeed);
    // Each extra is rebuilt from its name and value, so callers can change the returned objects
    // without touching this record.
    for (const BaseStats& extra : extraStats) stats.emplace_back(extra.StatsName(), extra.Value());
    return stats;
}

// Compares against the common keys only. A result of 0 is ambiguous: the stat may really be 0, or
// the key may be an extra or unknown one.
float CardData::GetStats(std::string_view statsType) const {
    if (statsType == StatsType::Attack) return commonStats.attack;
    if (statsType == StatsType::Defense) return commonStats.defense;
    if (statsType == StatsType::Health) return commonStats.health;
    if (statsType == StatsType::AttSpeed) return commonStats.attSpeed;
    if (statsType == StatsType::AttRange) return commonStats.attRange;
    if (statsType == StatsType::CritRate) return commonStats.critRate;
    if (statsType == StatsType::CritMult) return commonStats.critMult;
    if (statsType == StatsType::MoveSpeed) return commonStats.moveSpeed;
    return 0;
}

void CardData::UpdateCharId() {
    // The template's name is its resource path's last part.
    if (!characterTemplate.empty()) {
        // A template path "a/b/c" gives the id "c", and a path without a slash is used whole. A
        // path ending in a slash would give an empty id, which ReadJson reports as an error.
        size_t slash = characterTemplate.find_last_of('/');
        charId = slash == std::string::npos ? characterTemplate : characterTemplate.substr(slash + 1);
    } else {
        // Without a template the id comes from the clock, so calling this again normally replaces
        // the previous id with a different one.
        charId = TickId();
    }
}

void CardData::OnSoundTypeChange() {
    // With a template set, nothing below runs and the voice settings keep their current values.
    // Without one, the types and probabilities are overwritten with the same values as the
    // VoiceGroup defaults; the chosen sound groups stay.
    if (!characterTemplate.empty()) return;
    voiceGroup.idleSounds.soundType = SceneVoiceSoundType;
    voiceGroup.attackSounds.soundType = SceneVoiceSoundType;
    voiceGroup.receiveDamageSounds.soundType = SceneVoiceSoundType;
    voiceGroup.deathSounds.soundType = SceneVoiceSoundType;
    voiceGroup.guideClickedSounds.soundType = UiVoiceSoundType;
    voiceGroup.idleSounds.probability = 0.1f;
    voiceGroup.attackSounds.probability = 0.1f;
    voiceGroup.receiveDamageSounds.probability = 0.5f;
    voiceGroup.deathSounds.probability = 0.5f;
    voiceGroup.guideClickedSounds.probability = 1;
}

namespace {

// Reads one voice slot into out. When the reader hands back no object, out is left as it was, so a
// slot that is not authored keeps the defaults of VoiceGroup.
void ReadVoice(const nlohmann::json& group, std::string_view key, CardData::VoiceSound& out,
               Core::ToolKits::JsonReader& r) {
    const nlohmann::json* v = r.Object(group, key, false);
    if (!v) return;
    Core::ToolKits::JsonReader::Scope scope(r, key);
    r.String(*v, "soundGroup", out.soundGroup);
    r.Enum(*v, "soundType", out.soundType, 0, 6, false);
    // The range is checked only after a successful read, so a value that could not be read does
    // not cause a second message.
    if (r.Float(*v, "probability", out.probability, false)) r.RequireRange("probability", out.probability, 0, 1);
}

}  // namespace

bool CardData::ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& r) {
    // The reader's error count is taken first and compared at the end. Problems already counted
    // for other records therefore do not reject this one, and a single pass can report several
    // faults. On failure the fields may be partly filled.
    int before = r.Errors();
    if (!j.is_object()) {
        r.Fail("", "expected an object");
        return false;
    }
    r.String(j, "charId", charId);
    if (charId.empty()) r.Fail("charId", "empty");
    r.String(j, "characterTemplate", characterTemplate);
    r.String(j, "charName", charName);
    r.String(j, "description", description, false);
    r.String(j, "cardSprite", cardSprite, false);

    if (const nlohmann::json* cs = r.Object(j, "commonStats")) {
        Core::ToolKits::JsonReader::Scope scope(r, "commonStats");
        // One row per common stat: its key, where the value goes and the allowed range. critRate
        // is the only one capped at 1, being a chance; a new common stat needs a row here as well
        // as entries in both GetStats.
        struct Field { const char* key; float* out; float lo, hi; };
        const float big = 1e9f;
        const Field fields[] = {
            {"attack", &commonStats.attack, 0, big},       {"defense", &commonStats.defense, 0, big},
            {"health", &commonStats.health, 0, big},       {"attSpeed", &commonStats.attSpeed, 0, big},
            {"attRange", &commonStats.attRange, 0, big},   {"critRate", &commonStats.critRate, 0, 1},
            {"critMult", &commonStats.critMult, 0, big},   {"moveSpeed", &commonStats.moveSpeed, 0, big},
        };
        for (const Field& f : fields)
            if (r.Float(*cs, f.key, *f.out)) r.RequireRange(f.key, *f.out, f.lo, f.hi);
        // A character with no health would be dead on arrival.
        if (commonStats.health <= 0 && cs->contains("health")) r.Fail("health", "must be above 0");
    }

    if (r.Float(j, "resistance", resistance, false)) r.RequireRange("resistance", resistance, 0, 1);

    // Cleared before reading, so loading into a record that already has entries replaces them
    // instead of appending. This happens even when the new data has no such list.
    resistanceList.clear();
    if (const nlohmann::json* list = r.Array(j, "resistanceList", false)) {
        for (size_t i = 0; i < list->size(); ++i) {
            Core::ToolKits::JsonReader::Scope scope(r, "resistanceList[" + std::to_string(i) + "]");
            ResistanceList entry;
            r.Enum(list->at(i), "type", entry.type, 0, 5);
            if (r.Float(list->at(i), "value", entry.value)) r.RequireRange("value", entry.value, 0, 1);
            // The entry is added even if its type or value was faulty. The error counted above
            // already makes the method return false, so the caller drops the whole record.
            resistanceList.push_back(entry);
        }
    }

    extraStats.clear();
    if (const nlohmann::json* list = r.Array(j, "extraStats", false)) {
        // Remembers the names accepted so far in this array, to catch a key listed twice.
        std::set<std::string> seen;
        for (size_t i = 0; i < list->size(); ++i) {
            Core::ToolKits::JsonReader::Scope scope(r, "extraStats[" + std::to_string(i) + "]");
            std::string name;
            float value = 0;
            // ok passes through the checks below, so a name gets at most one of these messages and
            // only a name that passes them all is stored.
            bool ok = r.String(list->at(i), "statsName", name);
            if (ok && !StatsType::IsKnown(name)) {
                r.Fail("statsName", "'" + name + "' is not a stat key");
                ok = false;
            }
            if (ok && StatsType::IsCommon(name)) {
                // A common key listed again would silently replace the common value.
                r.Fail("statsName", "'" + name + "' is a common stat");
                ok = false;
            }
            // insert returns false in second when the name is already there. Of two entries with
            // the same key, the first is stored and the second is reported.
            if (ok && !seen.insert(name).second) {
                r.Fail("statsName", "'" + name + "' listed twice");
                ok = false;
            }
            // Read even when the name was refused, so a bad value in the same entry is reported in
            // the same pass.
            r.Float(list->at(i), "value", value);
            if (ok) extraStats.emplace_back(name, value);
        }
    }

    if (const nlohmann::json* vg = r.Object(j, "voiceGroup", false)) {
        Core::ToolKits::JsonReader::Scope scope(r, "voiceGroup");
        ReadVoice(*vg, "idleSounds", voiceGroup.idleSounds, r);
        ReadVoice(*vg, "attackSounds", voiceGroup.attackSounds, r);
        ReadVoice(*vg, "receiveDamageSounds", voiceGroup.receiveDamageSounds, r);
        ReadVoice(*vg, "deathSounds", voiceGroup.deathSounds, r);
        ReadVoice(*vg, "guideClickedSounds", voiceGroup.guideClickedSounds, r);
    }
    // True only if nothing was counted since the start, including faults inside the nested objects
    // and lists.
    return r.Errors() == before;
}

}  // namespace Items::Cards
