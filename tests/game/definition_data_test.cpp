/*
 * Checks card definition records and the JSON files they are read from: records built in memory
 * first, then the authored ally, enemy and curve files, then deliberately damaged data. Damaged
 * data goes in at two levels, as parsed JSON handed straight to FromJson and Validate, and as real
 * files read by the asset loader from a temporary root. A broken record is dropped while its sound
 * neighbour loads, so these tests look at both the surviving count and the log text. QuietLog has
 * to be created before the load whose messages a test examines.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/EnemyDataList.h"
#include "Characters/Common/StatsType.h"
#include "Commons/AnimationCurveData.h"
#include "Items/Cards/CardData.h"
#include "assets/Assets.h"
#include "log/Log.h"

using namespace Characters::Common;
using Items::Cards::CardData;

namespace {

// Quiet log capture for one test.
struct QuietLog {
    // Echo is a process-wide switch. The destructor sets it to true rather than to its former
    // value, and does so even when a failed ASSERT leaves the test early.
    QuietLog() { Engine::Log::SetEcho(false); }
    ~QuietLog() { Engine::Log::SetEcho(true); }
    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so the capture spans the whole quiet period.
    Engine::LogCapture log;
};

}  // namespace

// The order of the result is part of the contract: the common stats take indexes 0 to 7 in the
// order of GetStringFieldValues, and extras follow from index 8.
TEST(CardRecord, StatsAreFreshCopiesCommonFirst) {
    CardData d;
    // Filled by position, so the sixth value, 0.5, has to come back at index 5. Reordering the
    // members of commonStats would break that link with the key order.
    d.commonStats = {1, 2, 3, 4, 5, 0.5f, 7, 8};
    auto plain = d.GetStats();
    ASSERT_EQ(plain.size(), 8u);
    auto keys = StatsType::GetStringFieldValues();
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(plain[i].StatsName(), keys[i]);
    EXPECT_EQ(plain[5].Value(), 0.5f);

    d.extraStats = {BaseStats(StatsType::ProdTime, 8), BaseStats(StatsType::BreadYield, 25)};
    auto withExtras = d.GetStats();
    ASSERT_EQ(withExtras.size(), 10u);
    // The literal text is compared, not the constant used to build the stat, because data files
    // spell stats with these strings.
    EXPECT_EQ(withExtras[8].StatsName(), "生产时间");
    EXPECT_EQ(withExtras[9].StatsName(), "生产数量");
    // Writing 99 into the returned stat must leave the record at 8. If the list shared its stats
    // with the record, one caller's change would show up in later results.
    withExtras[8].SetValue(99);
    EXPECT_EQ(d.extraStats[0].Value(), 8);
    EXPECT_EQ(d.extraStats[0].OriginalValue(), 8);
}

// This overload returns a bare number and gives 0 for a name it does not find among the common
// stats, so a caller cannot tell an absent stat from one whose value is zero.
TEST(CardRecord, SingleStatLookupIsCommonOnlyAndExact) {
    CardData d;
    d.commonStats.attack = 30;
    d.commonStats.moveSpeed = 3;
    d.extraStats = {BaseStats(StatsType::ProdTime, 8)};
    EXPECT_EQ(d.GetStats("攻击力"), 30);
    EXPECT_EQ(d.GetStats("移动速度"), 3);
    // The extra stat is stored with value 8, yet the lookup answers 0 because extras are not
    // searched.
    EXPECT_EQ(d.GetStats("生产时间"), 0);
    // The trailing space makes this a different key; names are not trimmed.
    EXPECT_EQ(d.GetStats("攻击力 "), 0);
}

TEST(CardRecord, NewRecordsGetTickIdsAndTemplateNames) {
    CardData a;
    EXPECT_FALSE(a.charId.empty());
    // The emptiness check above is needed as well, since find_first_not_of also returns npos for
    // an empty string.
    EXPECT_EQ(a.charId.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_GT(std::stoll(a.charId), 630000000000000000LL);  // after the year 2000
    a.characterTemplate = "Prefabs/Characters/Bard_A1";
    // The id becomes the part after the last slash: "Prefabs/Characters/Bard_A1" gives "Bard_A1".
    a.UpdateCharId();
    EXPECT_EQ(a.charId, "Bard_A1");
}

TEST(CardRecord, SoundTypeDefaultsOnlyWithoutTemplate) {
    CardData d;
    // The starting probabilities 0.9 and 0.2 differ from the defaults 0.1, 0.5 and 1 expected
    // below, so an overwrite cannot go unnoticed.
    d.voiceGroup.idleSounds = {"x", 0, 0.9f};
    d.voiceGroup.guideClickedSounds = {"y", 0, 0.2f};
    d.characterTemplate = "Prefabs/Characters/Bard_A1";
    // With a template set the call leaves the voice settings alone, so 0.9 survives. Once the
    // template is cleared the same call replaces 0.9 with 0.1 and 0.2 with 1.
    d.OnSoundTypeChange();
    EXPECT_EQ(d.voiceGroup.idleSounds.probability, 0.9f);
    d.characterTemplate.clear();
    d.OnSoundTypeChange();
    EXPECT_EQ(d.voiceGroup.idleSounds.soundType, CardData::SceneVoiceSoundType);
    EXPECT_FLOAT_EQ(d.voiceGroup.idleSounds.probability, 0.1f);
    EXPECT_FLOAT_EQ(d.voiceGroup.receiveDamageSounds.probability, 0.5f);
    EXPECT_EQ(d.voiceGroup.guideClickedSounds.soundType, CardData::UiVoiceSoundType);
    EXPECT_FLOAT_EQ(d.voiceGroup.guideClickedSounds.probability, 1);
}

TEST(DefinitionListIndex, OutOfRangeIsAnError) {
    AllyDataList list;
    list.list.resize(2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_NO_THROW(list.Item(1));
    EXPECT_THROW(list.Item(2), std::out_of_range);
    // A negative index must raise the same exception as one past the end, not be used as an
    // offset.
    EXPECT_THROW(list.Item(-1), std::out_of_range);
}

TEST(AuthoredData, AlliesLoadInDeckOrderWithTheirValues) {
    QuietLog q;
    auto asset = Engine::Assets::Get<AllyDataList>(AllyDataList::AssetPath);
    // Stops here on a failed load, before the null handle is dereferenced. The reference below
    // points into what the handle holds, so the handle stays in scope for the rest of the test.
    ASSERT_TRUE(asset);
    const AllyDataList& allies = *asset;
    EXPECT_EQ(q.log.Count(Engine::LogLevel::Error), 0);
    ASSERT_EQ(allies.Count(), 5);
    const char* order[] = {"Baker_A1", "Lobber_A1", "Bard_A1", "Gambler_A1", "Raptor_A1"};
    // The checks that follow pick records by position, so they depend on this order.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(allies.Item(i).charId, order[i]);

    const AllyData& baker = allies.Item(0);
    EXPECT_EQ(baker.cardPrice, 50);
    EXPECT_EQ(baker.allyType, AllyType::Producing);
    // Eight common stats plus two extras.
    ASSERT_EQ(baker.GetStats().size(), 10u);
    EXPECT_EQ(baker.extraStats[0].StatsName(), "生产时间");
    EXPECT_EQ(baker.extraStats[1].Value(), 25);

    const AllyData& bard = allies.Item(2);
    ASSERT_EQ(bard.buffModifiers.size(), 2u);
    for (const auto& m : bard.buffModifiers) {
        EXPECT_EQ(m->operation, ModifierOperation::CurrentMultIncrease);
        EXPECT_GT(m->duration, 10);  // outlasts the refresh interval
        EXPECT_EQ(m->priority, 3);
    }
    EXPECT_EQ(allies.Item(4).commonStats.attSpeed, 0.25f);
    EXPECT_EQ(allies.Item(3).commonStats.attRange, 14);
    // The same 0.5 that OnSoundTypeChange assigns to a record without a template.
    for (const AllyData& a : allies.List()) EXPECT_FLOAT_EQ(a.voiceGroup.receiveDamageSounds.probability, 0.5f);
}

TEST(AuthoredData, EnemiesLoadWithTheStrongOnesResistance) {
    QuietLog q;
    auto asset = Engine::Assets::Get<EnemyDataList>(EnemyDataList::AssetPath);
    ASSERT_TRUE(asset);
    const EnemyDataList& enemies = *asset;
    EXPECT_EQ(q.log.Count(Engine::LogLevel::Error), 0);
    ASSERT_EQ(enemies.Count(), 3);
    EXPECT_EQ(enemies.Item(1).charId, "Cheems_E1");
    const EnemyData& doge = enemies.Item(2);
    EXPECT_EQ(doge.commonStats.health, 1000);
    // Must be an ASSERT, because the next line indexes element 0.
    ASSERT_EQ(doge.resistanceList.size(), 1u);
    EXPECT_EQ(doge.resistanceList[0].type, Items::Cards::ResistanceType::Knockback);
    for (const EnemyData& e : enemies.List()) {
        for (const auto& r : e.resistanceList) {
            if (r.type == Items::Cards::ResistanceType::Restrain) {
                // Only Restrain entries are bounded here, and the loop passes if there are none.
                // The cap keeps the value below 1.
                EXPECT_LE(r.value, 0.99f);
            }
        }
    }
}

TEST(AuthoredData, GrowthCurvesStartAtZeroAndReachTheirLevel18Values) {
    QuietLog q;
    auto asset = Engine::Assets::Get<Commons::AnimationCurveData>(Commons::AnimationCurveData::AssetPath);
    ASSERT_TRUE(asset);
    const Commons::AnimationCurveData& curves = *asset;
    EXPECT_EQ(q.log.Count(Engine::LogLevel::Error), 0);
    struct Row { Commons::CureName name; float at18; };
    // Level 18 lies 17 steps above level 1, and each end value is 17 times one increment: 3.4 = 17
    // × 0.2, 0.51 = 17 × 0.03, 0.34 = 17 × 0.02, 0.085 = 17 × 0.005.
    for (Row r : {Row{Commons::CureName::Step18Growth20, 3.4f}, Row{Commons::CureName::Step18Growth3, 0.51f},
                  Row{Commons::CureName::Step18Growth2, 0.34f}, Row{Commons::CureName::Step18Growth05, 0.085f}}) {
        EXPECT_FLOAT_EQ(curves.Evaluate(r.name, 1), 0);
        EXPECT_NEAR(curves.Evaluate(r.name, 18), r.at18, 1e-5);
        // Level 9.5 is halfway from 1 to 18, as 8.5 / 17 = 0.5, so the first curve should give 1.7
        // there.
        EXPECT_NEAR(curves.Evaluate(r.name, 9.5f), r.at18 * 8.5f / 17, 1e-5);  // linear between keys
        EXPECT_NEAR(curves.Evaluate(r.name, 30), r.at18, 1e-5);                // held past the last key
    }
}

// Broken records: each row damages one record of a two-record list. The broken record is
// rejected with a message naming the file, the record and the field; the sound one still loads.
struct BrokenCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    // In a merge patch null deletes a member, nested objects are merged key by key, and arrays are
    // replaced whole.
    const char* patch;     // JSON merged into the second record
    const char* expected;  // text the error must contain
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenCase. Without it, failures would print the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenAllyRecord : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenAllyRecord, IsRejectedWithFileRecordAndField) {
    const BrokenCase& c = GetParam();
    // Holds enough fields to load without error, so whatever is reported for the second record
    // comes from the patch.
    nlohmann::json good = {
        {"charId", "Good_A1"}, {"characterTemplate", "Prefabs/Characters/Good_A1"}, {"charName", "好"},
        {"commonStats", {{"attack", 1}, {"defense", 1}, {"health", 10}, {"attSpeed", 1}, {"attRange", 1},
                         {"critRate", 0}, {"critMult", 1.5}, {"moveSpeed", 3}}},
        {"cardPrice", 50}, {"cardCd", 5}};
    nlohmann::json bad = good;
    // Set before the patch is merged, so that the DuplicateId row can turn the id back into
    // "Good_A1".
    bad["charId"] = "Bad_A1";
    // {"cardPrice": null} removes the key altogether, which is why those rows expect "missing" and
    // not a complaint about the type.
    bad.merge_patch(nlohmann::json::parse(c.patch));
    // The sound record comes first, so in the DuplicateId row it is the second one that finds its
    // id taken.
    nlohmann::json root = {{"list", {good, bad}}};

    QuietLog q;
    AllyDataList list;
    // Succeeds although a record is thrown out; rejection shows only in the count and the log.
    ASSERT_TRUE(AllyDataList::FromJson(root, list, "SO/Fixture.json"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0).charId, "Good_A1");
    // File and field must appear in the same message. Two separate Contains checks could be
    // satisfied by two unrelated lines.
    bool named = false;
    for (const auto& [level, line] : q.log.Lines())
        if (line.find("SO/Fixture.json") != std::string::npos && line.find(c.expected) != std::string::npos) named = true;
    EXPECT_TRUE(named) << "no error containing: " << c.expected;
    EXPECT_TRUE(q.log.Contains("rejected"));
}

// The key in UnknownExtraStat ends in a space, and that alone makes it unknown: the next row uses
// the same key without the space and expects a different message.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenAllyRecord,
    ::testing::Values(
        BrokenCase{"MissingCommonStat", R"({"commonStats": {"health": null}})",
                   "record 'Bad_A1': field 'commonStats.health': missing"},
        BrokenCase{"StatOfWrongType", R"({"commonStats": {"attack": "strong"}})",
                   "field 'commonStats.attack': expected a number"},
        BrokenCase{"CritRateAboveOne", R"({"commonStats": {"critRate": 1.5}})", "field 'commonStats.critRate'"},
        BrokenCase{"MissingPrice", R"({"cardPrice": null})", "field 'cardPrice': missing"},
        BrokenCase{"PriceTooLowForLevelCosts", R"({"cardPrice": 2})", "field 'cardPrice'"},
        BrokenCase{"UnknownExtraStat", R"({"extraStats": [{"statsName": "攻击力 ", "value": 1}]})",
                   "field 'extraStats[0].statsName'"},
        BrokenCase{"CommonKeyAsExtraStat", R"({"extraStats": [{"statsName": "攻击力", "value": 1}]})",
                   "is a common stat"},
        BrokenCase{"ResistanceTypeOutOfRange", R"({"resistanceList": [{"type": 9, "value": 0.5}]})",
                   "field 'resistanceList[0].type'"},
        BrokenCase{"BuffModifierOnUnknownStat",
                   R"({"buffModifiers": [{"statsName": "魔法", "value": 1, "operation": 0}]})",
                   "field 'buffModifiers[0].statsName'"},
        BrokenCase{"DuplicateId", R"({"charId": "Good_A1"})", "is already used"},
        BrokenCase{"MissingName", R"({"charName": null})", "field 'charName': missing"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two stages are told apart here: FromJson refuses a file of the wrong shape, while Validate
// refuses one that parses but lacks content.
TEST(AuthoredDataErrors, FilesWithoutAListOrCurvesAreRefused) {
    QuietLog q;
    AllyDataList allies;
    EXPECT_FALSE(AllyDataList::FromJson(nlohmann::json::parse(R"({"lst": []})"), allies, "SO/A.json"));
    EXPECT_TRUE(q.log.Contains("SO/A.json: field 'list'"));
    EnemyDataList enemies;
    // An empty list has the right shape, so FromJson accepts it and the refusal is left to
    // Validate.
    ASSERT_TRUE(EnemyDataList::FromJson(nlohmann::json::parse(R"({"list": []})"), enemies, "SO/E.json"));
    EXPECT_FALSE(EnemyDataList::Validate(enemies, "SO/E.json"));
    Commons::AnimationCurveData curves;
    // The first curve is sound, the second has two keys at time 1, and the third has an unusable
    // name. Messages identify a record by its name where that is usable ('1') and by its position
    // otherwise ('#2').
    ASSERT_TRUE(Commons::AnimationCurveData::FromJson(
        nlohmann::json::parse(R"({"curves": [{"name": 0, "keys": [{"time": 1, "value": 0}]},
                                             {"name": 1, "keys": [{"time": 1, "value": 0}, {"time": 1, "value": 2}]},
                                             {"name": 7, "keys": []}]})"),
        curves, "SO/C.json"));
    EXPECT_TRUE(q.log.Contains("SO/C.json: record '1': field 'keys': two keys at time"));
    EXPECT_TRUE(q.log.Contains("SO/C.json: record '#2': field 'name'"));
    ASSERT_EQ(curves.curves.size(), 1u);
    EXPECT_FALSE(Commons::AnimationCurveData::Validate(curves, "SO/C.json"));
    // No record mentioned curve 3, so this message comes from Validate looking for absent curves,
    // not from a rejected record.
    EXPECT_TRUE(q.log.Contains("curve 3 is missing"));
}

TEST(AuthoredDataErrors, BrokenFileThroughTheLoaderNamesTheFileAndRecord) {
    QuietLog q;
    namespace fs = std::filesystem;
    const std::string saved = Engine::Assets::Root();
    // The process id keeps test processes running side by side out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("bf_stats_" + std::to_string(::getpid()));
    fs::create_directories(dir / "SO");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(dir / "SO" / "AllyDataList.json") << R"({"list": [
        {"charId": "Ok_A1", "characterTemplate": "T/Ok", "charName": "好", "cardPrice": 50, "cardCd": 1,
         "commonStats": {"attack": 1, "defense": 1, "health": 5, "attSpeed": 1, "attRange": 1,
                         "critRate": 0, "critMult": 1, "moveSpeed": 1}},
        {"charId": "Typo_A1", "characterTemplate": "T/Typo", "charName": "错", "cardPrice": 50, "cardCd": 1,
         "commonStats": {"atack": 1, "defense": 1, "health": 5, "attSpeed": 1, "attRange": 1,
                         "critRate": 0, "critMult": 1, "moveSpeed": 1}}]})";
    std::ofstream(dir / "SO" / "EnemyDataList.json") << "{ \"list\": [ ";
    Engine::Assets::SetRoot(dir.string());
    auto allies = Engine::Assets::Get<AllyDataList>(AllyDataList::AssetPath);
    auto enemies = Engine::Assets::Get<EnemyDataList>(EnemyDataList::AssetPath);
    // The root is global, so it is put back, and the folder removed, before the first ASSERT. A
    // failure below then leaves neither behind.
    Engine::Assets::SetRoot(saved);
    fs::remove_all(dir);

    ASSERT_TRUE(allies);
    ASSERT_EQ(allies->Count(), 1);
    // The misspelt "atack" is reported through the field it leaves absent.
    EXPECT_TRUE(q.log.Contains("SO/AllyDataList.json: record 'Typo_A1': field 'commonStats.attack': missing"));
    EXPECT_FALSE(enemies);  // not JSON at all: reported, nothing loaded
    EXPECT_TRUE(q.log.Contains("SO/EnemyDataList.json: invalid JSON"));
}

TEST(AuthoredData, ContentCheckOfEveryFileFindsNoError) {
    QuietLog q;
    Engine::Assets::DeclareFile<AllyDataList>(AllyDataList::AssetPath);
    Engine::Assets::DeclareFile<EnemyDataList>(EnemyDataList::AssetPath);
    Engine::Assets::DeclareFile<Commons::AnimationCurveData>(Commons::AnimationCurveData::AssetPath);
    // A lower bound, so files declared elsewhere do not break the test.
    EXPECT_GE(Engine::Assets::CheckAll(), 3);
    // Any captured line fails the test whatever its level, warnings included, and is shown as the
    // failure text.
    for (const auto& [level, line] : q.log.Lines()) ADD_FAILURE() << line;
}
