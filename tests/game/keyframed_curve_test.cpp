/*
 * Pins how a keyframed curve turns a time into a value: Hermite interpolation between neighbouring
 * keys, with the end values held outside their range. The last test covers the named table that
 * holds such curves and what it answers when a name is absent.
 */
#include <gtest/gtest.h>

#include "Commons/AnimationCurveData.h"
#include "Commons/KeyframedCurve.h"
#include "log/Log.h"

using Commons::KeyframedCurve;

TEST(KeyframedCurve, EmptyGivesZeroAndOneKeyIsConstant) {
    EXPECT_EQ(KeyframedCurve().Evaluate(3), 0);
    KeyframedCurve one({{2, 5, 1, 1}});
    for (float t : {-10.0f, 2.0f, 40.0f}) EXPECT_EQ(one.Evaluate(t), 5);
}

TEST(KeyframedCurve, HermiteWithTangentsAndClampedOutside) {
    // Keys given out of order are sorted; flat tangents make a smoothstep between 0 and 1.
    KeyframedCurve smooth({{1, 1, 0, 0}, {0, 0, 0, 0}});
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    // With s = 0.25 this is 3 x 0.0625 - 2 x 0.015625 = 0.1875 - 0.03125.
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);  // 3s^2 - 2s^3
    EXPECT_EQ(smooth.Evaluate(-1), 0);
    EXPECT_EQ(smooth.Evaluate(2), 1);
    // Tangents bend the curve: leaving 0 with slope 4 overshoots the straight line early on.
    KeyframedCurve steep({{0, 0, 0, 4}, {1, 1, 0, 0}});
    // The fourth number of a key is the slope on leaving it. At s = 0.25 the slope of 4 adds 4 x
    // 0.140625 = 0.5625 to the smoothstep's 0.15625, giving about 0.72.
    EXPECT_GT(steep.Evaluate(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(steep.Evaluate(1), 1);
}

TEST(KeyframedCurve, BareKeysAreLinear) {
    // The segments have slopes 1 and 0.5, so the middle key needs a different tangent on each side
    // to keep both straight.
    KeyframedCurve line(KeyframedCurve::Linear({{1, 0}, {2, 1}, {4, 2}}));
    EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 0.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(3), 1.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(4), 2);
}

TEST(GrowthCurveData, MissingCurveLogsAndGivesZero) {
    Engine::Log::SetEcho(false);
    Engine::LogCapture log;
    Commons::AnimationCurveData data;
    data.curves.push_back({Commons::CureName::Step18Growth3, KeyframedCurve({{1, 7, 0, 0}})});
    EXPECT_EQ(data.GetCurve(Commons::CureName::Step18Growth20), nullptr);
    EXPECT_EQ(data.Evaluate(Commons::CureName::Step18Growth20, 5), 0);
    // The single error covers both lookups above, the direct GetCurve and the Evaluate.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_EQ(data.Evaluate(Commons::CureName::Step18Growth3, 5), 7);
    Engine::Log::SetEcho(true);
}
