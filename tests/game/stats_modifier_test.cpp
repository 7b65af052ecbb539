/*
 * Checks how modifiers combine with a record's stats inside a StatsController, and a few small
 * types around it. The table merges lists of modifiers into a fresh controller and reads one final
 * value, which pins down the sorting and the arithmetic of the operations. The later tests take a
 * controller through merging, splitting and returning while watching the change hook and the error
 * log, and check resistance, range, scaled damage and the list of keys.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <vector>

#include "Characters/Common/AttackInfo.h"
#include "Characters/Common/BuffModifier.h"
#include "Characters/Common/EquipmentModifier.h"
#include "Characters/Common/StatsType.h"
#include "Characters/Controller/StatsController.h"
#include "Items/Cards/CardData.h"
#include "log/Log.h"

using namespace Characters::Common;
using Characters::Controller::StatsController;

namespace {

std::shared_ptr<StatsModifier> Mod(std::string_view stat, ModifierOperation op, float value, int priority) {
    auto m = std::make_shared<StatsModifier>();
    m->statsName = stat;
    m->operation = op;
    m->value = value;
    m->priority = priority;
    return m;
}

// Attack 100, defence 50 and range 2 are the numbers the expected results below are worked out
// from.
Items::Cards::CardData Record(float attack = 100, float defense = 50, float health = 300) {
    Items::Cards::CardData d;
    d.charId = "Test_A1";
    d.commonStats = {attack, defense, health, 1, 2, 0.25f, 1.5f, 3};
    return d;
}

}  // namespace

TEST(StatsModifierDefaults, EachKindStartsWithItsOwnOrderAndSource) {
    StatsModifier plain;
    EquipmentModifier equip;
    BuffModifier buff;
    // Holds a reference, since a StatsModifier by value would cut the derived kinds down to their
    // base.
    struct Row { const StatsModifier& m; ModifierOperation op; ModifierSourceType src; int priority; };
    for (const Row& r : {Row{plain, ModifierOperation::Add, ModifierSourceType::Talent, 0},
                         Row{equip, ModifierOperation::BaseMultIncrease, ModifierSourceType::Equipment, 1},
                         Row{buff, ModifierOperation::Add, ModifierSourceType::Buff, 3}}) {
        EXPECT_EQ(r.m.statsName, "攻击力");
        // With Add and a value of 0 a fresh modifier is neutral, which the first row of the merge
        // table relies on.
        EXPECT_EQ(r.m.value, 0);
        EXPECT_EQ(r.m.operation, r.op);
        EXPECT_EQ(r.m.sourceType, r.src);
        EXPECT_EQ(r.m.priority, r.priority);
    }
    EXPECT_EQ(buff.duration, 0);
}

// One row per merge: the record's attack 100 or defence 50, the modifiers in the order they are
// merged, and the final value. The merge order is by priority, then operation, whatever the
// order of merging.
struct MergeCase {
    const char* name;
    std::string_view stat;
    std::vector<std::shared_ptr<StatsModifier>> mods;
    float expected;
};
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeOrder : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeOrder, FinalValue) {
    const MergeCase& c = GetParam();
    StatsController stats({});
    stats.Initialize(Record());
    stats.MergeModifiers(c.mods);
    EXPECT_FLOAT_EQ(stats.GetValue(c.stat), c.expected);
}

std::vector<std::shared_ptr<StatsModifier>> Equip2() {
    auto a = std::make_shared<EquipmentModifier>();
    a->statsName = StatsType::Defense;
    a->value = 0.1f;
    // A copy through the derived type makes a second object with equal values, so both must act:
    // 50 + 5 + 5 = 60, where compounding would give 60.5.
    auto b = std::make_shared<EquipmentModifier>(*a);
    return {a, b};
}

// Lower priority runs first; within one priority Add comes before Override. The priority row goes
// 100 + 20 = 120, then a tenth of the base 100 makes 130, then half of the running value makes
// 195. An Override of priority 0 sets 50 and the Add of priority 1 makes 60, but at equal priority
// the Override comes last and leaves 50. A base fraction ignores earlier additions: 200 + 0.5 x
// 100 = 250, not 300. Two current fractions compound to 100 x 1.1 x 1.1 = 121.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeOrder,
    ::testing::Values(
        MergeCase{"DefaultModifierChangesNothing", StatsType::Attack, {std::make_shared<StatsModifier>()}, 100},
        MergeCase{"EquipmentFractionsOfBaseDoNotCompound", StatsType::Defense, Equip2(), 60},
        MergeCase{"CurrentFractionsCompound", StatsType::Attack,
                  {Mod(StatsType::Attack, ModifierOperation::CurrentMultIncrease, 0.1f, 0),
                   Mod(StatsType::Attack, ModifierOperation::CurrentMultIncrease, 0.1f, 0)},
                  121},
        MergeCase{"PriorityThenOperationWhateverTheMergeOrder", StatsType::Attack,
                  {Mod(StatsType::Attack, ModifierOperation::CurrentMultIncrease, 0.5f, 3),
                   Mod(StatsType::Attack, ModifierOperation::BaseMultIncrease, 0.1f, 1),
                   Mod(StatsType::Attack, ModifierOperation::Add, 20, 0)},
                  195},
        MergeCase{"AddAfterOverrideOfLowerPriority", StatsType::Attack,
                  {Mod(StatsType::Attack, ModifierOperation::Add, 10, 1),
                   Mod(StatsType::Attack, ModifierOperation::Override, 50, 0)},
                  60},
        MergeCase{"OverrideWinsOverAddOfEqualPriority", StatsType::Attack,
                  {Mod(StatsType::Attack, ModifierOperation::Override, 50, 0),
                   Mod(StatsType::Attack, ModifierOperation::Add, 10, 0)},
                  50},
        MergeCase{"BaseFractionUsesBaseNotRunningValue", StatsType::Attack,
                  {Mod(StatsType::Attack, ModifierOperation::Add, 100, 0),
                   Mod(StatsType::Attack, ModifierOperation::BaseMultIncrease, 0.5f, 0)},
                  250},
        MergeCase{"NeverBelowZero", StatsType::Attack, {Mod(StatsType::Attack, ModifierOperation::Add, -500, 0)}, 0},
        MergeCase{"OtherStatsUntouched", StatsType::Defense,
                  {Mod(StatsType::Attack, ModifierOperation::Add, 20, 0)}, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatsCache, MergeAndSplitInvalidateAndSplitGoesByIdentity) {
    int changed = 0;
    StatsController::OwnerHooks hooks;
    hooks.statsChanged = [&] { ++changed; };
    StatsController stats({}, hooks);
    stats.Initialize(Record());
    // Reading the value between the changes lets a stale cached result show up if a merge or split
    // did not discard it.
    EXPECT_FLOAT_EQ(stats.AttackOrigin(), 100);

    auto add = Mod(StatsType::Attack, ModifierOperation::Add, 20, 0);
    auto twin = Mod(StatsType::Attack, ModifierOperation::Add, 20, 0);  // equal values, other object
    stats.MergeModifiers(add);
    EXPECT_FLOAT_EQ(stats.AttackOrigin(), 120);
    stats.MergeModifiers(add);  // the same object twice acts twice
    EXPECT_FLOAT_EQ(stats.AttackOrigin(), 140);

    stats.SplitModifiers(twin);  // never merged: nothing removed, still marked and announced
    EXPECT_FLOAT_EQ(stats.AttackOrigin(), 140);
    // One split takes out one entry, so an object merged twice needs two splits: 140, 120, 100.
    stats.SplitModifiers(add);
    EXPECT_FLOAT_EQ(stats.AttackOrigin(), 120);
    stats.SplitModifiers(add);
    EXPECT_FLOAT_EQ(stats.AttackOrigin(), 100);
    // Two merges and three splits, the one that found nothing included.
    EXPECT_EQ(changed, 5);

    // A sequence raises once per element.
    changed = 0;
    std::vector<std::shared_ptr<StatsModifier>> both{add, twin};
    stats.MergeModifiers(both);
    EXPECT_EQ(changed, 2);
    EXPECT_FLOAT_EQ(stats.AttackOrigin(), 140);
    stats.SplitModifiers(both);
    EXPECT_FLOAT_EQ(stats.AttackOrigin(), 100);
}

TEST(StatsCache, ReturnClearsModifiersLevelAndHealthButKeepsStats) {
    StatsController stats({});
    auto rec = Record();
    rec.resistance = 0.2f;
    stats.Initialize(rec);
    stats.MergeModifiers(Mod(StatsType::Attack, ModifierOperation::Add, 20, 0));
    stats.LostHealth(40);
    stats.levelUpCost = 30;
    // After this the attack is the record's 100 again and the resistance is still 0.2, so the
    // values taken from the record outlive the reset of level, wound and modifiers.
    stats.Return();
    EXPECT_FLOAT_EQ(stats.AttackOrigin(), 100);
    EXPECT_EQ(stats.LostHealth(), 0);
    EXPECT_EQ(stats.Level(), 1);
    EXPECT_EQ(stats.levelUpCost, 0);
    EXPECT_FLOAT_EQ(stats.Resistance, 0.2f);
}

TEST(StatsCache, MissingStatLogsEveryReadAndGivesZero) {
    Engine::Log::SetEcho(false);
    Engine::LogCapture log;
    StatsController::OwnerHooks hooks;
    hooks.name = [] { return std::string("Lobber_A1(Clone)"); };
    StatsController stats({}, hooks);
    stats.Initialize(Record());
    EXPECT_EQ(stats.GetValue(StatsType::ProdTime), 0);
    // The second read must log again; a zero remembered from the first one would hide the error.
    EXPECT_EQ(stats.GetValue(StatsType::ProdTime), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("角色 Lobber_A1(Clone) 不存在属性 生产时间"));
    // A common key with a trailing blank is another key.
    EXPECT_EQ(stats.GetValue("攻击力 "), 0);
    Engine::Log::SetEcho(true);
}

TEST(StatsResistance, TypeFloorIsTheGeneralResistance) {
    StatsController stats({});
    auto rec = Record();
    rec.resistance = 0.3f;
    rec.resistanceList = {{Items::Cards::ResistanceType::Knockback, 0.5f}, {Items::Cards::ResistanceType::Fire, 0.1f}};
    stats.Initialize(rec);
    // The larger of the two counts: 0.5 against 0.3 gives 0.5, 0.1 against 0.3 gives 0.3, and a
    // type that is not listed gets the general 0.3.
    EXPECT_FLOAT_EQ(stats.TryGetResistance(Items::Cards::ResistanceType::Knockback), 0.5f);
    EXPECT_FLOAT_EQ(stats.TryGetResistance(Items::Cards::ResistanceType::Fire), 0.3f);
    EXPECT_FLOAT_EQ(stats.TryGetResistance(Items::Cards::ResistanceType::Restrain), 0.3f);
}

TEST(StatsRange, WorldUnitsNeedACell) {
    std::optional<float> width;
    StatsController::OwnerHooks hooks;
    // Asked at the time of the call, so the same controller gives 0 while there is no width and 2
    // x 1.8 = 3.6 once there is one.
    hooks.cellWidth = [&] { return width; };
    StatsController stats({}, hooks);
    stats.Initialize(Record());  // range 2 cells
    EXPECT_EQ(stats.AttRangeWorldUnit(), 0);
    width = 1.8f;
    EXPECT_FLOAT_EQ(stats.AttRangeWorldUnit(), 3.6f);
}

TEST(AttackInfoScaling, ScalesDamageOnlyInBothOrders) {
    AttackInfo hit;
    hit.Attacker.SetRaw(5, 7);
    hit.Damage = 40;
    hit.IsCrit = true;
    hit.IsSecondaryDamage = true;
    for (const AttackInfo& half : {hit * 0.5f, 0.5f * hit}) {
        EXPECT_FLOAT_EQ(half.Damage, 20);
        EXPECT_TRUE(half.IsCrit);
        EXPECT_FALSE(half.IsRealDamage);
        EXPECT_TRUE(half.IsSecondaryDamage);
        EXPECT_EQ(half.Attacker.Slot(), 5u);
        EXPECT_EQ(half.Attacker.Generation(), 7u);
    }
    // The operators return a scaled copy; the original hit keeps its 40.
    EXPECT_FLOAT_EQ(hit.Damage, 40);
}

TEST(StatsTypeKeys, TwelveKeysCommonFirst) {
    auto keys = StatsType::GetStringFieldValues();
    ASSERT_EQ(keys.size(), 12u);
    EXPECT_EQ(keys.front(), "攻击力");
    // The eight common keys fill places 0 to 7 and the four extra ones 8 to 11, so this is the
    // last common key.
    EXPECT_EQ(keys[7], "移动速度");
    EXPECT_EQ(keys.back(), "Buff范围");
    EXPECT_EQ(keys[10], "Buff刷新时间");
}
