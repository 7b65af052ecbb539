// The shipped skeleton and particle files: they load without a single complaint, every sprite
// they name is in the built sprite index, and the test character has what the game plays.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "assets/Assets.h"
#include "log/Log.h"
#include "particles/EmitterData.h"
#include "render/Sprites.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonDrawable.h"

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

namespace {

// What the game plays on each ally's skeleton, its loops, and the events it listens for.
struct AllyRig {
    const char* file;
    std::vector<const char*> animations;
    std::vector<const char*> loops;           // must join up at the wrap
    std::vector<const char*> events;          // each must fire somewhere
    const char* hitAnimation = nullptr;        // the looping attack that hits on `hitEvent`
    const char* hitEvent = nullptr;
};

const AllyRig kAllyRigs[] = {
    {"skeletons/Baker_A1",
     {"baker/stand/run", "baker/squat/start", "baker/squat/idle1", "baker/squat/idle2", "baker/squat/complete",
      "baker/squat/death", "baker/stand/death", "default/mixed_hit", "default/launch", "starting"},
     {"baker/stand/run", "baker/squat/idle1", "baker/squat/idle2", "default/launch", "starting"},
     {}},
    {"skeletons/Lobber_A1",
     {"melonpult/stand/run", "melonpult/stand/prepare", "melonpult/ready/idle", "melonpult/ready/attack",
      "melonpult/ready/death", "melonpult/stand/death", "default/mixed_hit", "default/launch", "starting"},
     {"melonpult/stand/run", "melonpult/ready/idle", "melonpult/ready/attack", "default/launch", "starting"},
     {"melon_shoot", "audio_melon_fall_ground", "audio_melon_shoot", "audio_character_fall"},
     "melonpult/ready/attack", "melon_shoot"},
    {"skeletons/Bard_A1",
     {"guitar/run", "guitar/idle", "guitar/work", "guitar/death", "default/launch", "starting"},
     {"guitar/run", "guitar/idle", "guitar/work", "default/launch", "starting"},
     {}},
};

// Rotations may wrap by whole turns (a rolling wheel); everything else must match exactly.
bool JoinsUp(const Timeline& tl) {
    const TimelineKey& a = tl.keys.front();
    const TimelineKey& b = tl.keys.back();
    if (tl.kind == TimelineKind::Sprite) return a.sprite == b.sprite;
    const int n = tl.kind == TimelineKind::Rotate ? 1 : tl.kind == TimelineKind::Colour ? 4 : 2;
    for (int c = 0; c < n; ++c) {
        float d = a.v[c] - b.v[c];
        if (tl.kind == TimelineKind::Rotate) d = std::remainder(d, 360.f);
        if (std::fabs(d) > 1e-3f) return false;
    }
    return true;
}

}  // namespace

TEST(ShippedSkeletons, AlliesHaveWhatTheGamePlaysAndHearsFromThem) {
    TestApp app;
    for (const AllyRig& rig : kAllyRigs) {
        SCOPED_TRACE(rig.file);
        auto data = SkeletonData::Load(rig.file);
        ASSERT_TRUE(data);
        for (const char* name : rig.animations) EXPECT_TRUE(data->FindAnimation(name)) << name;
        for (const char* name : rig.loops) {
            const Animation* a = data->FindAnimation(name);
            if (!a) continue;
            for (const Timeline& tl : a->timelines) {
                // A sprite swap inside a loop (a blink) returns to the start only if it was keyed at 0.
                if (tl.kind == TimelineKind::Sprite && tl.keys.front().time > 0) continue;
                if (tl.keys.front().time > 0 || tl.keys.back().time < a->duration - 1e-4f) continue;  // held keys
                EXPECT_TRUE(JoinsUp(tl)) << name << ": a timeline jumps at the wrap";
            }
        }
        for (const char* ev : rig.events) {
            int count = 0;
            for (const Animation& a : data->animations)
                for (const EventKey& e : a.events) count += e.name == ev;
            EXPECT_GT(count, 0) << ev;
        }
        if (rig.hitAnimation) {
            const Animation* attack = data->FindAnimation(rig.hitAnimation);
            ASSERT_TRUE(attack);
            int hits = 0;
            for (const EventKey& e : attack->events) {
                hits += e.name == rig.hitEvent;
                EXPECT_GT(e.payload.time, 0.f) << e.name;
                EXPECT_LT(e.payload.time, attack->duration) << e.name << " would fire at the wrap";
            }
            EXPECT_EQ(hits, 1) << "the game throws once per attack loop";
            // The hit comes from the only animation that should: no other one carries it.
            for (const Animation& a : data->animations) {
                if (&a == attack) continue;
                for (const EventKey& e : a.events) EXPECT_NE(e.name, rig.hitEvent) << a.name;
            }
        }
    }
}

TEST(ShippedSkeletons, LayeredAnimationsCarryNoEvents) {
    // The hit reaction and the get-up play on tracks 1 and 2, and events fire from every track: an
    // event there would be taken for the main track's (a second throw, a phantom sound).
    TestApp app;
    for (const std::string& f : Assets::ListFolder("skeletons", ".json")) {
        auto data = SkeletonData::Load(f);
        ASSERT_TRUE(data) << f;
        for (const char* layered : {"default/mixed_hit", "default/get_up"}) {
            if (const Animation* a = data->FindAnimation(layered)) { EXPECT_TRUE(a->events.empty()) << f << ": " << layered; }
        }
    }
}

TEST(ShippedSkeletons, AlliesStandOnTheirPivotAtCharacterHeight) {
    // Drawn as the art direction asks: feet on the standing line through the pivot, 1.5-2 units
    // tall, the body centred over the pivot so the shadow and the cell line up.
    TestApp app;
    for (const AllyRig& rig : kAllyRigs) {
        SCOPED_TRACE(rig.file);
        Node* n = Node::CreateRoot("ally");
        auto* s = n->Add<Skeleton>();
        n->Add<SkeletonDrawable>();
        s->SetData(SkeletonData::Load(rig.file));
        s->Apply(0);
        const Rect b = s->DrawnBounds();
        EXPECT_NEAR(b.y, 0.f, 0.06f) << "feet on the standing line";
        EXPECT_GE(b.h, 1.45f);
        EXPECT_LE(b.h, 2.05f);
        EXPECT_NEAR(b.Center().x, 0.f, 0.45f);
        Destroy(n);
    }
}

TEST(ShippedSkeletons, EveryAllyWithARigHasItsCardPicture) {
    // The card of each ally record shows its cardSprite; once the ally's rig ships, so must its card.
    TestApp app;
    auto text = Assets::ReadText("SO/AllyDataList.json");
    ASSERT_TRUE(text);
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_TRUE(doc.contains("list"));
    int checked = 0;
    for (const auto& record : doc["list"]) {
        const std::string id = record.value("charId", "");
        if (!Assets::ReadText("skeletons/" + id + ".json")) continue;  // not drawn yet
        ++checked;
        EXPECT_TRUE(Sprites::Find(record.value("cardSprite", ""))) << id;
    }
    EXPECT_GE(checked, 3);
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
