#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/TestApp.h"
#include "random/Random.h"

using namespace Engine;

namespace {
// Restores the unscripted generator even when an assertion fails mid-test.
struct ScriptedUnit {
    explicit ScriptedUnit(std::vector<float> values) : _values(std::move(values)) {
        Random::Install([this] { return _values[_next++ % _values.size()]; });
    }
    ~ScriptedUnit() { Random::Uninstall(); }
    std::vector<float> _values;
    size_t _next = 0;
};
}  // namespace

TEST(Pcg32, MatchesTheReferenceSequence) {
    // Published output of PCG32 seeded with (42, 54); any platform must give these.
    Pcg32 g(42u, 54u);
    const uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (uint32_t e : expected) EXPECT_EQ(g.Next(), e);
}

TEST(Random, SeedReproducesItsSequenceAndUnitUsesTheTop24Bits) {
    Random::Seed(12345);
    std::vector<uint32_t> first;
    for (int i = 0; i < 16; ++i) first.push_back(Random::NextU32());
    Random::Seed(12345);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Random::NextU32(), first[i]) << i;
    Random::Seed(12346);
    EXPECT_NE(Random::NextU32(), first[0]);

    Random::Seed(-7);  // negative seeds (truncated clock ticks) are valid too
    uint32_t x = Random::NextU32();
    Random::Seed(-7);
    EXPECT_FLOAT_EQ(Random::Unit(), static_cast<float>(x >> 8) / 16777215.0f);
}

TEST(Random, DrawsStayInsideTheirRanges) {
    Random::Seed(99);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        float u = Random::Unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        float f = Random::Float(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
        int n = Random::Int(3, 8);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 8);
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 5u);  // every value of [3, 8) comes up
}

TEST(Random, EdgesWithScriptedUnit) {
    struct Case { float u; int a, b; int expectInt; float fa, fb, expectFloat; };
    const Case cases[] = {
        {0.0f, 0, 10, 0, 2.0f, 3.0f, 2.0f},
        {1.0f, 0, 10, 9, 2.0f, 3.0f, 3.0f},      // u == 1 must not reach the excluded maximum
        {1.0f, 0, 10, 9, 0.1f, 0.7f, 0.7f},      // inclusive maximum exactly, despite rounding
        {0.5f, 5, 5, 5, 1.0f, 1.0f, 1.0f},       // empty range gives a
        {0.5f, 5, 3, 5, -1.0f, 1.0f, 0.0f},      // reversed range gives a
        {0.999f, -3, 0, -1, -4.0f, -2.0f, -2.002f},
        {1.0f, INT32_MIN, INT32_MAX, INT32_MAX - 1, 0.0f, 1.0f, 1.0f},  // no overflow on the full span
        {7.0f, 0, 4, 3, 0.0f, 1.0f, 1.0f},       // out-of-contract script values are clamped
        {-1.0f, 0, 4, 0, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ScriptedUnit s({c.u});
        EXPECT_EQ(Random::Int(c.a, c.b), c.expectInt) << "u=" << c.u << " Int(" << c.a << "," << c.b << ")";
        EXPECT_NEAR(Random::Float(c.fa, c.fb), c.expectFloat, 1e-6f) << "u=" << c.u;
    }
    ScriptedUnit s({1.0f});
    EXPECT_EQ(Random::Float(0.1f, 0.7f), 0.7f);
}

TEST(Random, ScriptedSourcesCycleAndEndWithTheProgramReset) {
    {
        TestApp app;
        Random::Scripted script{0.25f, 1.0f};
        Random::Install(script);
        EXPECT_EQ(Random::Unit(), 0.25f);
        EXPECT_EQ(Random::Int(0, 4), 3);
        EXPECT_EQ(Random::Unit(), 0.25f);
        EXPECT_EQ(script.Used(), 3u);
    }  // the harness resets here, without an Uninstall
    Random::Seed(1);
    uint32_t x = Random::NextU32();
    Random::Seed(1);
    EXPECT_EQ(Random::Unit(), static_cast<float>(x >> 8) / 16777215.0f);
}

TEST(Random, GuidsUseTheirOwnGenerator) {
    Random::Seed(5);
    uint32_t a = Random::NextU32(), b = Random::NextU32();
    Random::Seed(5);
    std::string g1 = Random::Guid(), g2 = Random::Guid();
    EXPECT_EQ(Random::NextU32(), a);
    EXPECT_EQ(Random::NextU32(), b);
    EXPECT_NE(g1, g2);
    ASSERT_EQ(g1.size(), 36u);
    EXPECT_EQ(g1[8], '-');
    EXPECT_EQ(g1[14], '4');
}

TEST(Random, PresentationDrawsNeverShiftTheBattleStream) {
    // The same battle draws, once alone and once with sound-pitch and voice-style draws between
    // them: the battle sequence must not move.
    auto battle = [](bool withPresentation) {
        Random::Seed(42);
        std::vector<float> out;
        for (int i = 0; i < 200; ++i) {
            if (withPresentation && i % 3 == 0) {
                (void)Random::Float(Random::Stream::Presentation, 0.95f, 1.05f);
                (void)Random::Int(Random::Stream::Presentation, 0, 3);
                (void)Random::Unit(Random::Stream::Presentation);
            }
            out.push_back(i % 2 ? Random::Unit() : Random::Float(Random::Stream::Battle, -1, 1));
        }
        return out;
    };
    EXPECT_EQ(battle(false), battle(true));

    // The presentation stream replays from the seed too, and is not a copy of the battle's.
    Random::Seed(42);
    std::vector<float> p1, b1;
    for (int i = 0; i < 8; ++i) p1.push_back(Random::Unit(Random::Stream::Presentation));
    for (int i = 0; i < 8; ++i) b1.push_back(Random::Unit());
    Random::Seed(42);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::Unit(Random::Stream::Presentation), p1[size_t(i)]);
    EXPECT_NE(p1, b1);
}

TEST(Random, ARunSeedReplacesTheClockUntilTheProgramReset) {
    {
        TestApp app;
        Random::SetRunSeed(7);
        EXPECT_TRUE(Random::HasRunSeed());
        std::vector<float> first{Random::Unit(), Random::Unit(), Random::Unit()};
        (void)Random::Unit(Random::Stream::Presentation);
        // The battle's own reseed (from the clock) uses the run seed, so it starts over.
        EXPECT_EQ(Random::SeedFromClock(), 7);
        std::vector<float> again{Random::Unit(), Random::Unit(), Random::Unit()};
        EXPECT_EQ(first, again);
        Random::Seed(7);
        EXPECT_EQ(Random::Unit(), first[0]);
    }  // the harness resets here
    EXPECT_FALSE(Random::HasRunSeed());
    Random::SetRunSeed(-3);
    EXPECT_EQ(Random::SeedFromClock(), -3);
    Random::ClearRunSeed();
    EXPECT_FALSE(Random::HasRunSeed());
}
