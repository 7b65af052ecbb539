// The shipped skeleton and particle files: they load without a single complaint, every sprite
// they name is in the built sprite index, and the test character has what the game plays.
#include <gtest/gtest.h>

#include <string>

#include "app/TestApp.h"
#include "assets/Assets.h"
#include "log/Log.h"
#include "particles/EmitterData.h"
#include "render/Sprites.h"
#include "skeleton/SkeletonData.h"

using namespace Engine;

TEST(ShippedSkeletons, LoadCleanlyAndNameOnlyBuiltSprites) {
    TestApp app;
    const auto files = Assets::ListFolder("skeletons", ".json");
    ASSERT_FALSE(files.empty());
    for (const std::string& f : files) {
        LogCapture log;
        auto data = SkeletonData::Load(f);
        ASSERT_TRUE(data) << f;
        EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0) << f;
        for (const PartSetup& p : data->parts) {
            if (!p.sprite.empty()) { EXPECT_TRUE(Sprites::Find(p.sprite)) << f << ": part " << p.name << " names " << p.sprite; }
        }
        for (const Animation& a : data->animations)
            for (const Timeline& tl : a.timelines)
                for (const TimelineKey& k : tl.keys) {
                    if (tl.kind == TimelineKind::Sprite && !k.sprite.empty()) {
                        EXPECT_TRUE(Sprites::Find(k.sprite)) << f << ": " << a.name << " swaps to " << k.sprite;
                    }
                }
        EXPECT_TRUE(data->FindAnimation("starting")) << f << " needs the portrait animation";
    }
}

TEST(ShippedSkeletons, TestCharacterHasTheAnimationsAndTheAttackEvent) {
    TestApp app;
    auto data = SkeletonData::Load("skeletons/Cheems_E1");
    ASSERT_TRUE(data);
    for (const char* name : {"default/idle", "default/walk", "default/attack", "default/death", "default/restrain",
                             "default/get_up", "starting"})
        EXPECT_TRUE(data->FindAnimation(name)) << name;
    const Animation* attack = data->FindAnimation("default/attack");
    ASSERT_TRUE(attack);
    int hits = 0;
    for (const EventKey& e : attack->events) hits += e.name == "attack";
    EXPECT_EQ(hits, 1);  // the game hits once per attack loop
    for (const char* loop : {"default/idle", "default/walk", "starting"}) {
        // Loops end on their first pose, so they do not jump at the wrap.
        for (const Timeline& tl : data->FindAnimation(loop)->timelines) {
            if (tl.kind == TimelineKind::Sprite) continue;
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR(tl.keys.front().v[c], tl.keys.back().v[c], 1e-4) << loop;
        }
    }
}

TEST(ShippedParticles, LoadCleanlyAndNameOnlyBuiltSprites) {
    TestApp app;
    const auto files = Assets::ListFolder("particles", ".json");
    ASSERT_FALSE(files.empty());
    for (const std::string& f : files) {
        LogCapture log;
        auto data = ParticleEffectData::Load(f);
        ASSERT_TRUE(data) << f;
        EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0) << f;
        EXPECT_FALSE(data->emitters.empty()) << f;
        for (const EmitterData& e : data->emitters) {
            EXPECT_FALSE(e.loop) << f << ": shipped effects end by themselves";
            for (const std::string& s : e.frames) EXPECT_TRUE(Sprites::Find(s)) << f << " names " << s;
            // Ends within about 1.5 s: the last emission plus the longest life.
            EXPECT_LE(e.startDelay + e.duration + e.lifetime.max, 1.6f) << f << ": " << e.name;
        }
    }
}
