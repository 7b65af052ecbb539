/*
 * Checks how a StatsController turns a card record into values that change with level, wounds and
 * critical rolls. A Rig builds a controller around a record, feeds it growth curves through a hook
 * and notes what the other hooks report, so a test can compare numbers and notifications alike.
 * The tables run one action on a prepared controller and compare the outcome. The critical tests
 * replace the random source with a queue of draws, which makes the order of the draws part of what
 * is checked.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "Characters/Common/StatsType.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/AnimationCurveData.h"
#include "Items/Cards/CardData.h"
#include "log/Log.h"
#include "random/Random.h"

using namespace Characters::Common;
using Characters::Controller::StatsController;
using Commons::AnimationCurveData;
using Commons::CureName;
using Commons::KeyframedCurve;

namespace {

// The authored growth: linear from 0 at level 1, by these steps per level.
AnimationCurveData Curves(bool withProdTimeCurve = true) {
    // A step g gives a factor of 1 + g x (level - 1): with 0.2 the key at level 18 holds 0.2 x 17
    // = 3.4, so a value of 10 becomes 44. The expected numbers in the level tests rest on these
    // steps.
    AnimationCurveData data;
    auto add = [&](CureName n, float step) {
        std::vector<std::pair<float, float>> pts;
        for (int l = 1; l <= 18; ++l) pts.emplace_back(float(l), step * float(l - 1));
        data.curves.push_back({n, KeyframedCurve(KeyframedCurve::Linear(pts))});
    };
    add(CureName::Step18Growth20, 0.2f);
    add(CureName::Step18Growth3, 0.03f);
    add(CureName::Step18Growth2, 0.02f);
    if (withProdTimeCurve) add(CureName::Step18Growth05, 0.005f);
    return data;
}

// The common values are attack, defence, health, attack speed, range, critical rate, critical
// multiplier and move speed, in that order. The two extra stats set this record apart from
// Fighter, which has none.
Items::Cards::CardData Baker() {
    Items::Cards::CardData d;
    d.charId = "Baker_A1";
    d.commonStats = {10, 10, 300, 1, 1, 0.1f, 1.5f, 3};
    d.extraStats = {BaseStats(StatsType::ProdTime, 8), BaseStats(StatsType::BreadYield, 25)};
    return d;
}

Items::Cards::CardData Fighter(float attack = 100, float health = 300) {
    Items::Cards::CardData d;
    d.charId = "Fighter_A1";
    d.commonStats = {attack, 50, health, 1, 2, 0.25f, 2, 3};
    return d;
}

// A controller with recording hooks.
struct Rig {
    // The hooks below capture this, and curveSource points at the curves member, so a Rig has to
    // stay where it was built; moving it would leave both aimed at the old object.
    AnimationCurveData curves = Curves();
    // Read again at each call of the curves hook, so a test can swap the curves or set this to
    // null after Initialize.
    const AnimationCurveData* curveSource = &curves;
    std::vector<bool> effects;  // true = level up
    std::optional<float> fill;
    std::optional<int> barLevel;
    int healthEvents = 0;
    int statsEvents = 0;
    std::unique_ptr<StatsController> stats;

    explicit Rig(const Items::Cards::CardData& record) {
        StatsController::OwnerHooks h;
        h.name = [] { return std::string("Rig"); };
        h.curves = [this] { return curveSource; };
        h.levelEffect = [this](bool up) { effects.push_back(up); };
        h.healthBarFill = [this](float f) { fill = f; };
        h.healthBarLevel = [this](int l) { barLevel = l; };
        h.healthChanged = [this] { ++healthEvents; };
        h.statsChanged = [this] { ++statsEvents; };
        stats = std::make_unique<StatsController>(Engine::Handle<Character>{}, h);
        stats->Initialize(record);
    }
};

// The operation is left at its default, which is Add, so the bonus raises the maximum by a flat
// amount. A test keeps the returned pointer when it wants to split the same object off later.
std::shared_ptr<StatsModifier> HealthBonus(float add) {
    auto m = std::make_shared<StatsModifier>();
    m->statsName = StatsType::Health;
    m->value = add;
    return m;
}

}  // namespace

struct LevelCase {
    const char* name;
    int startLevel;
    void (*act)(StatsController&);
    int expectedLevel;
    std::vector<bool> expectedEffects;  // after reaching the start level
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class LevelChanges : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelChanges, LevelAndEffects) {
    const LevelCase& c = GetParam();
    Rig rig(Fighter());
    rig.stats->SetLevel(c.startLevel, false);
    rig.effects.clear();
    c.act(*rig.stats);
    EXPECT_EQ(rig.stats->Level(), c.expectedLevel);
    EXPECT_EQ(rig.effects, c.expectedEffects);
    // Whatever the route, the base values are those of the level reached.
    float g = 0.2f * float(c.expectedLevel - 1);
    // Level 9 gives g = 1.6 and an attack of 260, also when the level went 9, 4, 9: growth must
    // start from the record's value and not pile up on the last one.
    EXPECT_NEAR(rig.stats->AttackOrigin(), 100 * (1 + g), 1e-3);
}

// Levels run from 1 to 18. Effects go by change, not by level: moving from 2 to 7 with effects on
// reports a single true, and a reset from 9 reports a single false.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelChanges,
    ::testing::Values(
        LevelCase{"LevelUpAddsOne", 1, [](StatsController& s) { s.LevelUp(); }, 2, {true}},
        LevelCase{"LevelUpAtCapDoesNothing", 18, [](StatsController& s) { s.LevelUp(); }, 18, {}},
        LevelCase{"SetLevelAboveCapClamps", 18, [](StatsController& s) { s.SetLevel(25, false); }, 18, {}},
        LevelCase{"SetLevelBelowOneClamps", 3, [](StatsController& s) { s.SetLevel(0, false); }, 1, {}},
        LevelCase{"SetLevelSameDoesNothing", 5, [](StatsController& s) { s.SetLevel(5, true); }, 5, {}},
        LevelCase{"SetLevelWithEffects", 2, [](StatsController& s) { s.SetLevel(7, true); }, 7, {true}},
        LevelCase{"ResetLevelAtOneDoesNothing", 1, [](StatsController& s) { s.ResetLevel(); }, 1, {}},
        LevelCase{"ResetLevelPlaysLevelDown", 9, [](StatsController& s) { s.ResetLevel(); }, 1, {false}},
        LevelCase{"RepeatedSetLevelSameValues", 4,
                  [](StatsController& s) { s.SetLevel(9, false); s.SetLevel(4, false); s.SetLevel(9, false); }, 9, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelGrowth, EachKeyGrowsByItsCurveAndOnlyPresentExtrasGrow) {
    Rig rig(Baker());
    rig.stats->SetLevel(18, false);
    StatsController& s = *rig.stats;
    struct Row { std::string_view key; float expected; };
    // The factors are 1 + 17 steps: 4.4 for 0.2, 1.51 for 0.03, 1.34 for 0.02 and 1.085 for 0.005.
    // Range and move speed do not grow and keep the record's 1 and 3.
    for (const Row& r : {Row{StatsType::Attack, 10 * 4.4f}, Row{StatsType::Defense, 10 * 4.4f},
                         Row{StatsType::Health, 300 * 4.4f}, Row{StatsType::AttSpeed, 1.51f},
                         Row{StatsType::CritRate, 0.1f * 1.51f}, Row{StatsType::CritMult, 1.5f * 1.34f},
                         Row{StatsType::BreadYield, 25 * 1.34f}, Row{StatsType::ProdTime, 8 * 1.085f},
                         Row{StatsType::AttRange, 1}, Row{StatsType::MoveSpeed, 3}})
        EXPECT_NEAR(s.GetValue(r.key), r.expected, 1e-3) << r.key;
    EXPECT_EQ(rig.barLevel, 18);

    // A character without production stats gets none from growing.
    Rig fighter(Fighter());
    fighter.stats->SetLevel(10, false);
    EXPECT_FALSE(fighter.stats->HasStat(StatsType::ProdTime));
    EXPECT_FALSE(fighter.stats->HasStat(StatsType::BreadYield));
}

TEST(LevelGrowth, CapsAttackDefenceAndHealth) {
    Items::Cards::CardData huge = Fighter(100000, 1000000);
    // The three values start below their caps and pass them through growth: 30000 x 4.4 = 132000
    // is cut to 114514, and 1000000 x 4.4 to 1919810. So the cap must be applied to the grown
    // value.
    huge.commonStats.defense = 30000;
    Rig rig(huge);
    rig.stats->SetLevel(18, false);
    EXPECT_FLOAT_EQ(rig.stats->AttackOrigin(), 114514);
    EXPECT_FLOAT_EQ(rig.stats->Defense(), 114514);
    EXPECT_FLOAT_EQ(rig.stats->MaxHealth(), 1919810);
}

TEST(LevelGrowth, MissingCurveOrCurveDataLogsAndDoesNotGrow) {
    Engine::Log::SetEcho(false);
    {
        Engine::LogCapture log;
        Rig rig(Baker());
        rig.curves = Curves(false);
        rig.stats->SetLevel(18, false);
        EXPECT_GE(log.Count(Engine::LogLevel::Error), 1);
        EXPECT_FLOAT_EQ(rig.stats->GetValue(StatsType::ProdTime), 8);           // g = 0
        EXPECT_NEAR(rig.stats->AttackOrigin(), 10 * 4.4f, 1e-3);                // others still grow
    }
    {
        Engine::LogCapture log;
        Rig rig(Baker());
        rig.curveSource = nullptr;
        rig.stats->LevelUp();
        EXPECT_EQ(rig.stats->Level(), 2);
        EXPECT_FLOAT_EQ(rig.stats->AttackOrigin(), 10);
        EXPECT_GE(log.Count(Engine::LogLevel::Error), 1);
    }
    Engine::Log::SetEcho(true);
}

TEST(LostHealth, ClampedToZeroAndMaximumWithTheBarFollowing) {
    Rig rig(Fighter());
    StatsController& s = *rig.stats;
    // LostHealth holds the damage taken, not what is left: 75 lost of 300 fills the bar to 225 /
    // 300 = 0.75. Values outside 0 to 300 are clamped.
    s.LostHealth(-5);
    EXPECT_EQ(s.LostHealth(), 0);
    EXPECT_FLOAT_EQ(*rig.fill, 1);
    s.LostHealth(305);
    EXPECT_EQ(s.LostHealth(), 300);
    EXPECT_FLOAT_EQ(*rig.fill, 0);
    s.LostHealth(75);
    EXPECT_FLOAT_EQ(*rig.fill, 0.75f);
    EXPECT_EQ(rig.healthEvents, 3);
}

// A lower maximum must not leave a living character at zero health (or with lost health above
// the maximum); a dead one stays dead.
struct ReclampCase {
    const char* name;
    float health;       // record health
    int startLevel;
    float bonus;        // health modifier merged before the wound (0: none)
    float lost;         // wound
    void (*act)(StatsController&, const std::shared_ptr<StatsModifier>&);
    float expectedLost;
};
void PrintTo(const ReclampCase& c, std::ostream* os) { *os << c.name; }

class LostHealthReclamp : public ::testing::TestWithParam<ReclampCase> {};

TEST_P(LostHealthReclamp, AfterMaximumChanges) {
    const ReclampCase& c = GetParam();
    Rig rig(Fighter(100, c.health));
    rig.stats->SetLevel(c.startLevel, false);
    auto bonus = HealthBonus(c.bonus);
    if (c.bonus != 0) rig.stats->MergeModifiers(bonus);
    // The wound comes after the level and the bonus, because it is clamped to the maximum of that
    // moment: 450 would not fit in 300 but does in 500.
    rig.stats->LostHealth(c.lost);
    int eventsBefore = rig.healthEvents;
    c.act(*rig.stats, bonus);
    EXPECT_FLOAT_EQ(rig.stats->LostHealth(), c.expectedLost);
    float max = rig.stats->MaxHealth();
    EXPECT_LE(rig.stats->LostHealth(), max);
    ASSERT_TRUE(rig.fill);
    EXPECT_FLOAT_EQ(*rig.fill, (max - c.expectedLost) / max);
    EXPECT_GT(rig.healthEvents, eventsBefore);
}

// A living character keeps at least 1 health, so a wound of 400 or 450 against a maximum of 300
// becomes 299. With a maximum of 1 that leaves a wound of 0. A wound of 540 out of 540 is death,
// and then the wound is the whole new maximum, 300. In the last case the maximum grows to 600 and
// the bar must move to 450 / 600 = 0.75.
INSTANTIATE_TEST_SUITE_P(
    Table, LostHealthReclamp,
    ::testing::Values(
        // Level 5 maximum is 300 x 1.8 = 540; back at level 1 it is 300.
        ReclampCase{"ResetLevelOnWoundedAlly", 300, 5, 0, 400,
                    [](StatsController& s, const auto&) { s.ResetLevel(); }, 299},
        ReclampCase{"ExpiredHealthBonus", 300, 1, 200, 450,
                    [](StatsController& s, const auto& m) { s.SplitModifiers(m); }, 299},
        ReclampCase{"WoundStillFitsIsKept", 300, 5, 0, 100,
                    [](StatsController& s, const auto&) { s.ResetLevel(); }, 100},
        ReclampCase{"TinyMaximumKeepsFullHealth", 1, 1, 100, 50,
                    [](StatsController& s, const auto& m) { s.SplitModifiers(m); }, 0},
        ReclampCase{"DeadStaysDead", 300, 5, 0, 540,
                    [](StatsController& s, const auto&) { s.ResetLevel(); }, 300},
        ReclampCase{"HealthBonusRefreshesTheBar", 300, 1, 0, 150,
                    [](StatsController& s, const auto&) { s.MergeModifiers(HealthBonus(300)); }, 150}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LostHealth, ExplicitAliveHookDecides) {
    bool alive = false;
    StatsController::OwnerHooks h;
    h.isAlive = [&] { return alive; };
    StatsController s({}, h);
    s.Initialize(Fighter());
    auto bonus = HealthBonus(100);
    s.MergeModifiers(bonus);
    s.LostHealth(350);
    // 350 of 400 leaves 50 health, yet the hook says dead, so the hook outweighs the numbers.
    s.SplitModifiers(bonus);
    EXPECT_FLOAT_EQ(s.LostHealth(), 300);  // reported dead: the wound fills the maximum
    alive = true;
    s.MergeModifiers(bonus);
    s.LostHealth(390);
    s.SplitModifiers(bonus);
    EXPECT_FLOAT_EQ(s.LostHealth(), 299);
}

// Critical rolls with scripted draws: each attack draws the crit roll, then the attack jitter.
class CritRolls : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Random::Install([this] {
            // Once the script runs out a draw is 0.5, which is the middle of the jitter and leaves
            // the damage unchanged.
            float v = draws.empty() ? 0.5f : draws.front();
            if (!draws.empty()) draws.pop_front();
            return v;
        });
    }
    void TearDown() override { Engine::Random::Uninstall(); }
    std::deque<float> draws;
};

TEST_F(CritRolls, ChanceGrowsWithEveryMissAndResetsOnACrit) {
    StatsController s({});
    s.Initialize(Fighter());  // crit rate 0.25, multiplier 2
    float dmg = 0;
    // Three misses at thresholds 0.25, 0.5, 0.75, then 1.0 crits on a draw of 0.99.
    draws = {0.3f, 0.5f, 0.6f, 0.5f, 0.8f, 0.5f, 0.99f, 0.5f};
    EXPECT_FALSE(s.GetCriticalDamage(dmg));
    EXPECT_FALSE(s.GetCriticalDamage(dmg));
    EXPECT_FALSE(s.GetCriticalDamage(dmg));
    // The counter starts at 1 and multiplies the rate, so after three misses it is 4 and the
    // threshold 4 x 0.25 = 1.
    EXPECT_EQ(s.PrdCounter(), 4);
    EXPECT_TRUE(s.GetCriticalDamage(dmg));
    EXPECT_NEAR(dmg, 200, 1e-3);  // jitter draw 0.5 is no jitter
    EXPECT_EQ(s.PrdCounter(), 1);
    // A draw of exactly 1 misses even at threshold 1.
    draws = {0.3f, 0.5f, 0.6f, 0.5f, 0.8f, 0.5f, 1.0f, 0.5f};
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.GetCriticalDamage(dmg));
    EXPECT_NEAR(dmg, 100, 1e-3);
}

TEST_F(CritRolls, ZeroRateNeverCritsAndKeepsTheCounter) {
    auto rec = Fighter();
    rec.commonStats.critRate = 0;
    StatsController s({});
    s.Initialize(rec);
    float dmg = 0;
    // Even the lowest draw is not below a threshold of 0. Such an attack must not count as a miss
    // either, so the counter stays at 1.
    draws = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.GetCriticalDamage(dmg));
    EXPECT_EQ(s.PrdCounter(), 1);
}

TEST_F(CritRolls, AttackDataCarriesTheRollAndJitterStaysWithinFivePercent) {
    StatsController s({});
    s.Initialize(Fighter());
    draws = {0.0f, 1.0f};  // crit, jitter +5 %
    Characters::Common::AttackInfo hit = s.AttackData();
    EXPECT_TRUE(hit.IsCrit);
    EXPECT_NEAR(hit.Damage, 210, 1e-3);
    EXPECT_FALSE(hit.IsRealDamage);
    EXPECT_FALSE(hit.IsSecondaryDamage);
    // AttackFloating takes one draw, the jitter: 0 maps to a factor of 0.95, 0.5 to 1 and 1 to
    // 1.05.
    draws = {0.0f};
    EXPECT_NEAR(s.AttackFloating(), 95, 1e-3);
}
