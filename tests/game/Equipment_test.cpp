/*
 * Exercises how equipment is put on, refused and taken off in battle, and how its kinds are read
 * from JSON. The battle tests mostly build kinds in memory, have SpawnFactory turn them into
 * pieces, hand these to a character's EquipmentManager and then read the stats, the refusal
 * reasons and the removal events. The remaining tests load or format EquipmentData without a
 * battle. The event lists and the asset root are shared between tests, so a test that hooks up a
 * handler or redirects the root puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SkillEffectFixture.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Common/StatsType.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Items/Equipments/EquipmentData.h"
#include "assets/Assets.h"
#include "log/Log.h"
#include "random/Random.h"
#include "render/Sprites.h"

using namespace CharacterTest;
using namespace SkillTest;
using Characters::Common::Character;
using Characters::Common::Equipment;
using Characters::Common::ModifierOperation;
using Characters::Common::StatsType;
using Characters::Controller::EquipmentManager;
using Commons::Tools::GlobalEvents;
using Commons::Tools::SpawnFactory;
using Items::Equipments::EquipmentData;

namespace {

// A kind with one nonzero stat change (the rest of the default list left at 0).
std::shared_ptr<EquipmentData> Kind(std::string id, bool unique, std::string_view stat = {}, float value = 0) {
    auto d = std::make_shared<EquipmentData>();
    d->equipId = id;
    d->equipName = "测试" + id;
    d->sprite = "test_ball";
    d->isUnique = unique;
    // The list is emptied first, so the kind ends up with one modifier, or with none when no stat
    // is given. Operation and priority keep the defaults of EquipmentModifier.
    d->modifiers.clear();
    if (!stat.empty()) {
        auto m = std::make_shared<Characters::Common::EquipmentModifier>();
        m->statsName = std::string(stat);
        m->value = value;
        d->modifiers.push_back(m);
    }
    return d;
}

// Adds to the skill battle a record of the refusal reasons, oldest first, so a test can check both
// that a piece was refused and why.
struct EquipBattle : SkillBattle {
    std::vector<std::string> refusals;
    Engine::Connection refusedConnection;

    void SetUp() override {
        // The base set-up goes first, because the next line works on pools, which this fixture
        // does not create itself.
        SkillBattle::SetUp();
        pools->equipments = Engine::Node::CreateRoot("Equipments");
        refusedConnection = EquipmentManager::OnEquipRefused.Add(
            [this](Character*, const std::string& why) { refusals.push_back(why); });
    }
    void TearDown() override {
        // The handler captures this fixture, while OnEquipRefused is static and outlives it. Left
        // in place, it would push into a destroyed vector at the next refusal in a later test.
        EquipmentManager::OnEquipRefused.Remove(refusedConnection);
        SkillBattle::TearDown();
    }
    Equipment* Piece(std::shared_ptr<const EquipmentData> kind) {
        Equipment* e = SpawnFactory::SpawnEquip(std::move(kind));
        // An ASSERT cannot be used in a function that returns a value, so a failed spawn is
        // reported here and the null still goes back to the caller, which dereferences it.
        EXPECT_NE(e, nullptr);
        return e;
    }
};

}  // namespace

TEST_F(EquipBattle, AFourthPieceAndASecondUniqueOneAreRefusedWithTheReasonAndChangeNothing) {
    AllyProbe* a = SpawnAlly();
    auto sword = Kind("sword", true, StatsType::Attack, 0.2f);
    auto armor = Kind("armor", false, StatsType::Health, 0.25f);
    auto ring = Kind("ring", true);

    ASSERT_TRUE(a->equipManager->AddEquip(*Piece(sword)));
    // Read after the first sword is on, so it already holds that sword's 20 %. A second one
    // counted by mistake would change it.
    const float attack = a->stats->AttackOrigin();
    Equipment* secondSword = Piece(sword);
    EXPECT_FALSE(a->equipManager->AddEquip(*secondSword)) << "one piece of a unique kind at most";
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], "测试sword每个角色只能装备一件");
    EXPECT_FLOAT_EQ(a->stats->AttackOrigin(), attack) << "a refusal changes no stat";

    // A kind that is not unique can be worn twice.
    ASSERT_TRUE(a->equipManager->AddEquip(*Piece(armor)));
    ASSERT_TRUE(a->equipManager->AddEquip(*Piece(armor)));
    EXPECT_EQ(a->equipManager->EquipCount(), 3);
    const float health = a->stats->MaxHealth();
    // Three pieces are worn by now. The ring would be new, the armour may repeat, and the sword
    // breaks the unique rule as well, yet all three get the reason about the limit of 3. For the
    // sword this means the limit is reported ahead of the duplicate.
    for (auto kind : {ring, armor, sword}) {
        EXPECT_FALSE(a->equipManager->AddEquip(*Piece(kind))) << kind->equipId;
        EXPECT_EQ(refusals.back(), "探针最多只能装备3件装备");
    }
    EXPECT_EQ(a->equipManager->EquipCount(), 3);
    EXPECT_FLOAT_EQ(a->stats->MaxHealth(), health);
}

TEST_F(EquipBattle, AFallenOrPooledCharacterTakesNoPiece) {
    auto ring = Kind("ring", true);
    AllyProbe* dead = SpawnAlly({-5, 0});
    dead->KillSelf();
    // Makes sure the refusal below comes from the death and not from a character that survived
    // KillSelf.
    ASSERT_TRUE(dead->isDeath());
    EXPECT_FALSE(dead->equipManager->AddEquip(*Piece(ring)));
    EXPECT_EQ(refusals.back(), "探针已经倒下，不能装备");

    AllyProbe* gone = SpawnAlly({-3, 0});
    // A pooled object still exists and can be called through the old pointer, so the manager
    // itself has to turn the piece down. The count stays at 0, which keeps the piece from being
    // carried into the next life.
    gone->ReturnToPool();
    EXPECT_FALSE(gone->equipManager->AddEquip(*Piece(ring)));
    EXPECT_EQ(gone->equipManager->EquipCount(), 0);
}

TEST_F(EquipBattle, ModifiersComeOffWithTheirPieceAndTheOldestOfAKindGoesFirst) {
    AllyProbe* a = SpawnAlly();
    const float attack = a->stats->AttackOrigin(), health = a->stats->MaxHealth();
    auto sword = Kind("sword", true, StatsType::Attack, 0.2f);
    auto armor = Kind("armor", false, StatsType::Health, 0.25f);
    Equipment* s = Piece(sword);
    Equipment* first = Piece(armor);
    Equipment* second = Piece(armor);
    ASSERT_TRUE(a->equipManager->AddEquip(*s));
    ASSERT_TRUE(a->equipManager->AddEquip(*first));
    ASSERT_TRUE(a->equipManager->AddEquip(*second));
    EXPECT_FLOAT_EQ(a->stats->AttackOrigin(), attack * 1.2f);
    // Percentages of the same stat add up before they are applied to the base: 1 + 0.25 + 0.25 =
    // 1.5. Multiplying them one after another would give 1.25 x 1.25 = 1.5625.
    EXPECT_FLOAT_EQ(a->stats->MaxHealth(), health * 1.5f) << "two armours add 25 % of the base each";

    std::vector<Equipment*> removed;
    // The handler refers to a local vector, so it has to be removed before this test returns.
    auto c = GlobalEvents::OnEquipRemovedFromCharacter.Add([&](Equipment* e) { removed.push_back(e); });
    // Removal goes by kind id, and two pieces match. One call takes off one piece, so health falls
    // from 1.5 to 1.25 times the base and not to the base.
    a->equipManager->RemoveEquip("armor");
    EXPECT_FLOAT_EQ(a->stats->MaxHealth(), health * 1.25f);
    EXPECT_EQ(a->equipManager->EquipList(), (std::vector<Equipment*>{s, second})) << "the first armour put on comes off";

    Engine::LogCapture log;
    // An id that is not worn is logged and nothing is removed; the final order of removals further
    // down would show an extra event.
    a->equipManager->RemoveEquip("crown");
    EXPECT_TRUE(log.Contains("RemoveEquip: crown not found"));

    a->equipManager->RemoveAllEquip();
    GlobalEvents::OnEquipRemovedFromCharacter.Remove(c);
    // The first armour left through RemoveEquip. That leaves the sword and the second armour in
    // the list, and RemoveAllEquip empties it from the back.
    EXPECT_EQ(removed, (std::vector<Equipment*>{first, second, s})) << "all pieces come back, last first";
    EXPECT_FLOAT_EQ(a->stats->AttackOrigin(), attack);
    EXPECT_FLOAT_EQ(a->stats->MaxHealth(), health);
    EXPECT_EQ(a->equipManager->EquipCount(), 0);
}

TEST_F(EquipBattle, AReturningCharacterGivesBackEveryPieceAndItsStats) {
    AllyProbe* a = SpawnAlly();
    int removed = 0;
    auto c = GlobalEvents::OnEquipRemovedFromCharacter.Add([&](Equipment*) { ++removed; });
    const float attack = a->stats->AttackOrigin();
    // The ids differ because these kinds are unique, and a repeated id would be refused. Three
    // pieces of 50 % give 1 + 3 x 0.5 = 2.5 times the base attack.
    for (const char* id : {"a", "b", "c"})
        ASSERT_TRUE(a->equipManager->AddEquip(*Piece(Kind(id, true, StatsType::Attack, 0.5f))));
    EXPECT_FLOAT_EQ(a->stats->AttackOrigin(), attack * 2.5f);
    a->ReturnToPool();
    GlobalEvents::OnEquipRemovedFromCharacter.Remove(c);
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(a->equipManager->EquipCount(), 0);
    AllyProbe* again = SpawnAlly();
    // The stat check below proves something only if this is the same object; a fresh one would
    // have clean stats anyway.
    ASSERT_EQ(again, a) << "the pool hands the same object out again";
    EXPECT_FLOAT_EQ(again->stats->AttackOrigin(), attack) << "the next life starts without the old pieces' stats";
}

TEST_F(EquipBattle, APiecesSkillEffectWorksOnItsWearerOnlyWhileWorn) {
    // A copy is made because Kind returns a finished kind and the effect is added afterwards. The
    // effect answers received damage by dealing half of it to the target, with certainty, since
    // its probability is 1.
    auto thornsKind = std::make_shared<EquipmentData>(*Kind("thorns", true));
    thornsKind->effects.push_back(EffectFromJson(R"({"effectId": "thorns", "effectEventMoment": "OnReceiveDamage",
        "projectileProbability": 1, "projectileDatas": [{"isMovement": false, "applyPolicyMoment": "OnShoot"}],
        "policyDatas": [{"policyType": "Damage", "modifierTarget": "Target", "operation": "Multiply",
        "referenceStats": "Damage", "value": 0.5, "isSecondaryDamage": true, "isAreaEffect": false}]})"));
    AllyProbe* wearer = SpawnAlly({-1, 0});
    EnemyProbe* attacker = SpawnEnemy({1, 0});
    Equipment* piece = Piece(thornsKind);
    Equipment* other = Piece(thornsKind);
    ASSERT_EQ(piece->effectsClone.size(), 1u);
    // The copies must differ between pieces and from the kind, because registrations belong to a
    // copy. With a shared one, taking off one piece would also silence another that is still worn.
    EXPECT_NE(piece->effectsClone[0], other->effectsClone[0]) << "every piece has its own effect copy";
    EXPECT_NE(piece->effectsClone[0].get(), thornsKind->effects[0].get());

    // Sends the wearer a blow of 20 real damage from the attacker. The attacker must be filled in,
    // since it is the one who takes the damage sent back.
    auto hitWearer = [&] {
        Characters::Common::AttackInfo hit;
        hit.Attacker = Engine::Handle<Character>(attacker);
        hit.Damage = 20;
        hit.IsRealDamage = true;
        wearer->combat->ReceiveDamage(hit);
    };
    hitWearer();
    // The piece already exists with its effect copy, so this shows that the effect is hooked up by
    // wearing the piece, not by spawning it.
    EXPECT_FLOAT_EQ(attacker->stats->LostHealth(), 0) << "not worn yet";

    ASSERT_TRUE(wearer->equipManager->AddEquip(*piece));
    EXPECT_EQ(piece->effectsClone[0]->RegistrationCount(), 1u);
    hitWearer();
    EXPECT_NEAR(attacker->stats->LostHealth(), 10, 1e-3) << "half the blow comes back";

    wearer->equipManager->RemoveEquip("thorns");
    EXPECT_EQ(piece->effectsClone[0]->RegistrationCount(), 0u);
    hitWearer();
    // Lost health adds up over the blows, so a value still at 10 means nothing came back this
    // time; a leftover registration would have made it 20.
    EXPECT_NEAR(attacker->stats->LostHealth(), 10, 1e-3) << "taken off: no more hits back";
}

TEST(EquipmentData, StatsDescriptionFollowsTheSizeOfEachValue) {
    EquipmentData d;
    d.modifiers.clear();
    const std::pair<std::string_view, float> mods[] = {
        {StatsType::Attack, 0.25f}, {StatsType::Defense, 3}, {StatsType::Health, -0.5f}, {StatsType::CritRate, 0}};
    for (auto [stat, v] : mods) {
        auto m = std::make_shared<Characters::Common::EquipmentModifier>();
        m->statsName = std::string(stat);
        m->value = v;
        d.modifiers.push_back(m);
    }
    // Each modifier gives one line, in list order. A value of 0 prints the stat name and a space
    // with no number after it.
    EXPECT_EQ(d.GetStatsDesc(), "攻击力 +25%\n防御力 +3\n生命值 -50%\n暴击率 \n");

    // Values from -1 to 1 read as percentages and larger ones as plain amounts, so 1 becomes +100%
    // while 1.5 stays +1.5. Zero gives an empty text.
    const std::pair<float, const char*> values[] = {{1, "+100%"},   {-1, "-100%"}, {-5, "-5"},  {1.5f, "+1.5"},
                                                    {0.15f, "+15%"}, {0.05f, "+5%"}, {0, ""},    {-0.25f, "-25%"}};
    for (auto [v, text] : values) EXPECT_EQ(EquipmentData::FormatValue(v), text) << v;

    EquipmentData empty;
    empty.modifiers.clear();
    EXPECT_EQ(empty.GetStatsDesc(), "");
    auto odd = std::make_shared<Characters::Common::EquipmentModifier>();
    odd->statsName = std::string(StatsType::MoveSpeed);
    empty.modifiers.push_back(odd);
    // Movement speed has no entry among the stats that can be described, and the lookup throws
    // instead of printing a blank name.
    EXPECT_THROW(empty.GetStatsDesc(), std::out_of_range);
}

TEST(EquipmentData, ShippedKindsLoadWithTheirIconsAndEffects) {
    Engine::LogCapture log;
    // Without a cleared cache the kinds might come from an earlier load, and the warnings counted
    // at the end would then miss any problem in the files.
    Engine::Assets::ClearCache();
    const auto kinds = SpawnFactory::Equipments();
    // The order matters as well as the set: kinds are compared by position here, and the checks on
    // numbers 0, 5 and 6 below rely on it.
    const std::vector<std::string> ids{"equip_sword", "equip_shield", "equip_armor", "equip_gloves",
                                       "equip_scope", "equip_clover", "equip_thorns"};
    ASSERT_EQ(kinds.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(kinds[i]->equipId, ids[i]);
        EXPECT_FALSE(kinds[i]->equipName.empty());
        EXPECT_FALSE(kinds[i]->equipDesc.empty());
        EXPECT_NE(Engine::Sprites::Find(kinds[i]->sprite), nullptr) << kinds[i]->sprite;
        EXPECT_NO_THROW(kinds[i]->GetStatsDesc());
        // The armour is the one shipped kind that a character may wear more than once.
        EXPECT_EQ(kinds[i]->isUnique, ids[i] != "equip_armor");
    }
    EXPECT_EQ(kinds[0]->GetStatsDesc(), "攻击力 +20%\n");
    EXPECT_EQ(kinds[0]->modifiers[0]->operation, ModifierOperation::BaseMultIncrease);
    EXPECT_EQ(kinds[0]->modifiers[0]->priority, 1);
    EXPECT_EQ(kinds[5]->modifiers[0]->operation, ModifierOperation::Add) << "the crit chance is added";
    EXPECT_EQ(kinds[5]->GetStatsDesc(), "暴击率 +5%\n暴击倍率 +20%\n");
    ASSERT_EQ(kinds[6]->effects.size(), 1u);
    EXPECT_EQ(kinds[6]->effects[0]->effectId, "effect_equip_thorns");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST(EquipmentData, BrokenFieldsAreNamedAndLeftOutWhileTheRestLoads) {
    namespace fs = std::filesystem;
    const std::string saved = Engine::Assets::Root();
    const fs::path dir = fs::temp_directory_path() / "bf_equipment_fixture";
    fs::create_directories(dir / "SO/Equipments");
    // One valid modifier sits behind two broken ones, one with a stat that is not accepted and one
    // with an unknown operation. The effect path leads nowhere and the id is left out. The stream
    // is a temporary, so the file is written and closed before the load.
    std::ofstream(dir / "SO/Equipments/bad.json") << R"({"equipName": "坏剑", "sprite": "x",
        "modifiers": [{"statsName": "移动速度", "value": 1}, {"statsName": "攻击力", "value": 0.1, "operation": "Twice"},
                      {"statsName": "防御力", "value": 2, "operation": "Add"}],
        "effects": ["SO/SkillEffects/none"]})";
    Engine::Assets::SetRoot(dir.string());
    Engine::LogCapture log;
    auto kinds = SpawnFactory::Equipments();
    // The root is put back before the first check, because a failed ASSERT leaves the test at once
    // and later tests would then read from the temporary folder.
    Engine::Assets::SetRoot(saved);
    ASSERT_EQ(kinds.size(), 1u);
    const EquipmentData& d = *kinds[0];
    EXPECT_EQ(d.equipId, "bad") << "the file name stands in for a missing id";
    ASSERT_EQ(d.modifiers.size(), 1u);
    EXPECT_EQ(d.modifiers[0]->statsName, StatsType::Defense);
    EXPECT_EQ(d.modifiers[0]->operation, ModifierOperation::Add);
    EXPECT_TRUE(d.effects.empty());
    // The numbers in the messages are positions in the authored list, not in the loaded one, where
    // the surviving modifier has moved from 2 to 0. The missing id is reported too, although a
    // substitute was found.
    for (const char* field : {"modifiers[0].statsName", "modifiers[1].operation", "effects[0]", "equipId"})
        EXPECT_TRUE(log.Contains(std::string("SO/Equipments/bad.json: field '") + field + "'")) << field;
    fs::remove_all(dir);
}

TEST_F(EquipBattle, WithoutAnyKindTheFactoryGivesAnEmptyListAndNoPiece) {
    namespace fs = std::filesystem;
    const std::string saved = Engine::Assets::Root();
    const fs::path dir = fs::temp_directory_path() / "bf_equipment_empty";
    fs::create_directories(dir / "SO/Equipments");
    Engine::Assets::SetRoot(dir.string());
    const auto all = SpawnFactory::SpawnAllEquip();
    // Both factory calls have to run while the root still points at the empty folder. A random
    // pick from zero kinds must give null instead of indexing into the list.
    Equipment* random = SpawnFactory::SpawnEquipByRandom();
    Engine::Assets::SetRoot(saved);
    fs::remove_all(dir);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(random, nullptr);
}

TEST_F(EquipBattle, FactorySpawnsEveryKindOrOneAtRandom) {
    const auto kinds = SpawnFactory::Equipments();
    const auto all = SpawnFactory::SpawnAllEquip();
    ASSERT_EQ(all.size(), kinds.size());
    for (size_t i = 0; i < all.size(); ++i) {
        // Compares pointers: a piece refers to the loaded kind itself and copies just its effects.
        EXPECT_EQ(all[i]->data, kinds[i]);
        EXPECT_EQ(all[i]->equipId(), kinds[i]->equipId);
        EXPECT_EQ(all[i]->GetNode().Name(), kinds[i]->sprite);
        EXPECT_EQ(all[i]->effectsClone.size(), kinds[i]->effects.size());
    }
    Equipment* random = SpawnFactory::SpawnEquipByRandom();
    ASSERT_NE(random, nullptr);
    // The pick is random, so the test can ask no more than that it belongs to the loaded kinds.
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), random->data), kinds.end());
}
