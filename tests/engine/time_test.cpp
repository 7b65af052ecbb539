// Frame clock: scaling, pause, clamping and the frame cap.
#include <gtest/gtest.h>

#include "app/TestApp.h"
#include "core/Core.h"
#include "log/Log.h"
#include "time/Time.h"

using namespace Engine;

namespace {
// Samples the clock from inside Update, where game code reads it.
class ClockReader : public Component {
    BF_COMPONENT(ClockReader)
public:
    std::vector<float> dts;
    std::vector<double> nows;
    float setTo = -1;
    void Update() override {
        dts.push_back(Time::Dt());
        nows.push_back(Time::Now());
        if (setTo >= 0) {
            Time::SetScale(setTo);
            setTo = -1;
            dts.push_back(Time::Dt());  // unchanged until the next frame
        }
    }
};
}  // namespace

TEST(TimeTest, ScaleAppliesFromTheNextFrameAndZeroFreezesScaledTime) {
    TestApp app({.dt = 0.05, .screen = {1920, 1080}});
    ClockReader* r = Node::CreateRoot("clock")->Add<ClockReader>();
    app.Run(2);
    r->setTo = 0;
    app.Step();
    app.Run(3);
    ASSERT_EQ(r->dts.size(), 7u);
    EXPECT_FLOAT_EQ(r->dts[2], 0.05f);
    EXPECT_FLOAT_EQ(r->dts[3], 0.05f) << "SetScale does not change the running frame";
    for (int i = 4; i < 7; ++i) EXPECT_EQ(r->dts[size_t(i)], 0.0f);
    EXPECT_EQ(r->nows[3], r->nows[5]) << "Now is frozen at scale 0";
    EXPECT_FLOAT_EQ(Time::RealDt(), 0.05f) << "unscaled time runs on";
    EXPECT_NEAR(Time::RealNow(), 0.3, 1e-9);
    EXPECT_EQ(Time::Frame(), 6u);

    Time::SetScale(0.25f);
    app.Step();
    EXPECT_FLOAT_EQ(Time::Dt(), 0.0125f);
}

TEST(TimeTest, RefusesBadValuesAndClampsLongFrames) {
    TestApp app({.dt = 0.5, .screen = {1920, 1080}});
    LogCapture cap;
    Time::SetScale(-1);
    Time::SetScale(std::nanf(""));
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
    EXPECT_EQ(Time::Scale(), 1.0f);
    app.Step();
    EXPECT_FLOAT_EQ(Time::RealDt(), 0.1f) << "a long frame teleports nothing";
    EXPECT_FLOAT_EQ(Time::Dt(), 0.1f);

    for (int fps : {30, 144, 60}) {
        Time::SetFpsCap(fps);
        EXPECT_EQ(Time::FpsCap(), fps);
    }
    Time::SetFpsCap(75);
    EXPECT_EQ(Time::FpsCap(), 60);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
}

TEST(TimeTest, ClockTicksCountFromYearOne) {
    // 2020-01-01 and 2100-01-01 in 100 ns ticks since 0001-01-01.
    EXPECT_GT(Time::ClockTicks(), 637134336000000000LL);
    EXPECT_LT(Time::ClockTicks(), 662380416000000000LL);
}

// The player's fast-forward multiplies scaled time from the next frame: a pause (scale 0) still
// stops it and a slow motion stays slow relative to it; only 1 and 2 are taken. Resuming a
// battle can put the clocks back to where a record says they stood.
TEST(TimeTest, SpeedMultipliesScaledTimeAndTheClocksCanBeSetBack) {
    TestApp app({.dt = 0.05, .screen = {1920, 1080}});
    LogCapture cap;
    Time::SetSpeed(2);
    EXPECT_EQ(Time::FrameSpeed(), 1.0f) << "from the next frame";
    app.Step();
    EXPECT_FLOAT_EQ(Time::Dt(), 0.1f);
    EXPECT_FLOAT_EQ(Time::RealDt(), 0.05f) << "real time is not sped up";
    struct Case {
        float scale;
        float dt;
    };
    for (Case c : {Case{0, 0}, Case{0.25f, 0.025f}, Case{1, 0.1f}}) {
        Time::SetScale(c.scale);
        app.Step();
        EXPECT_FLOAT_EQ(Time::Dt(), c.dt) << "scale " << c.scale;
    }
    Time::SetSpeed(3);
    Time::SetSpeed(0);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 2);
    EXPECT_EQ(Time::Speed(), 2.0f);
    Time::SetSpeed(1);
    app.Step();
    EXPECT_FLOAT_EQ(Time::Dt(), 0.05f);
    EXPECT_EQ(Time::RealFrameTime(), 0.05) << "the frame time as given, at full precision";

    Time::SetClock(123.25, 456.5);
    EXPECT_EQ(Time::Now(), 123.25);
    EXPECT_EQ(Time::RealNow(), 456.5);
    app.Step();
    EXPECT_EQ(Time::Now(), 123.25 + double(0.05f));
    Time::SetClock(-1, 0);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
}
