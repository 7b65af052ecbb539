#include <gtest/gtest.h>

#include <deque>

#include "Core/ToolKits/Probability.h"
#include "random/Random.h"

using Core::ToolKits::Probability;

namespace {
struct Scripted {
    explicit Scripted(float v) {
        value = v;
        Engine::Random::Install([] { return value; });
    }
    ~Scripted() { Engine::Random::Uninstall(); }
    static inline float value = 0;
};
}  // namespace

TEST(Probability, RisesOnMissesUpToTheCapAndFallsBackOnAHit) {
    Probability p(0.05f, "drop");
    EXPECT_EQ(p.MaxAttempts(), 40);
    {
        Scripted miss(0.999f);
        for (int i = 0; i < 45; ++i) EXPECT_FALSE(p.IsTrigger());
    }
    EXPECT_EQ(p.Attempts(), 40);
    {
        // Threshold 0.05 + 40 x 0.0005 = 0.07: a draw of 0.069 now hits.
        Scripted draw(0.069f);
        EXPECT_TRUE(p.IsTrigger());
        EXPECT_EQ(p.Attempts(), 0);
        // Back at 0.05 after the hit.
        EXPECT_FALSE(p.IsTrigger());
        EXPECT_EQ(p.Attempts(), 1);
    }
}

TEST(Probability, ThresholdTable) {
    // First draw against the chance itself; the strict r < chance keeps a draw of exactly 1 a miss.
    struct Row { float chance; float draw; bool hits; };
    for (Row r : {Row{0, 0, false}, Row{1, 0.9999f, true}, Row{1, 1, false}, Row{0.5f, 0.49f, true},
                  Row{0.5f, 0.5f, false}}) {
        Probability p(r.chance, "t");
        Scripted draw(r.draw);
        EXPECT_EQ(p.IsTrigger(), r.hits) << r.chance << " " << r.draw;
    }
    // A zero chance gains nothing from missing.
    Probability never(0, "never");
    Scripted zero(0);
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(never.IsTrigger());
}

TEST(Probability, ResetKeepsOriginalAndMisses) {
    Probability p(0.5f, "voice");
    {
        Scripted miss(0.99f);
        p.IsTrigger();
        p.IsTrigger();
    }
    Probability& same = p.ResetProbability(0.1f);
    EXPECT_EQ(&same, &p);
    EXPECT_FLOAT_EQ(p.Original(), 0.5f);
    EXPECT_FLOAT_EQ(p.Value(), 0.1f);
    EXPECT_EQ(p.MaxAttempts(), 20);
    EXPECT_EQ(p.Attempts(), 2);
    // A zero chance counts no bonus however long it misses.
    Probability never(0, "never");
    EXPECT_EQ(never.MaxAttempts(), std::numeric_limits<int>::max());
}
