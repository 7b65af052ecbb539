// The gambler's, the raptor's, the swordsman's and the buff dog's rigs: what the game plays on
// them, the events it listens for, their size and facing, and the raptor's two forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "assets/Assets.h"
#include "render/Sprites.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonDrawable.h"

using namespace Engine;

namespace {

struct Rig {
    const char* file;
    std::vector<const char*> animations;
    std::vector<const char*> loops;  // played looping: must join up at the wrap
    const char* hitAnimation;        // the animation that hits (or shapeshifts) on `hitEvent`
    const char* hitEvent;
    std::vector<const char*> cues;   // sound events that must fire inside `hitAnimation`
    float minHeight, maxHeight;      // setup pose, world units
    bool facesLeft;                  // enemies walk left
};

const Rig kRigs[] = {
    {"skeletons/Gambler_A1",
     {"default/run", "default/idle", "playing_card/attack", "default/death", "default/mixed_hit", "default/launch", "starting"},
     {"default/run", "default/idle", "playing_card/attack", "default/launch", "starting"},
     "playing_card/attack", "throw-card", {}, 1.5f, 2.05f, false},
    {"skeletons/Raptor_A1",
     {"default/run", "default/idle", "eagle/idle_curse", "eagle/shapeshift", "eagle/fly", "eagle/go_back", "default/death",
      "default/launch", "starting"},
     {"default/run", "default/idle", "eagle/idle_curse", "eagle/fly", "default/launch", "starting"},
     "eagle/shapeshift", "audio_mario_grow", {}, 1.5f, 2.05f, false},
    {"skeletons/Swordsman_E1",
     {"default/walk", "default/attack", "default/death", "default/mixed_hit", "default/restrain", "default/get_up", "starting"},
     {"default/walk", "default/attack", "default/restrain", "starting"},
     "default/attack", "attack", {"audio_sword_swing"}, 1.5f, 2.05f, true},
    {"skeletons/BuffDoge_E1",
     {"cheems/shapeshift", "default/walk", "default/attack", "default/idle", "default/death", "default/restrain",
      "default/get_up", "starting"},
     {"default/walk", "default/idle", "default/restrain", "starting"},
     "default/attack", "attack", {}, 2.3f, 2.7f, true},
};

// Rotations may differ by whole turns; everything else must match.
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

struct Posed {
    Node* node;
    Skeleton* skeleton;
    explicit Posed(const char* file) {
        node = Node::CreateRoot("rig");
        skeleton = node->Add<Skeleton>();
        node->Add<SkeletonDrawable>();
        skeleton->SetData(SkeletonData::Load(file));
        skeleton->Apply(0);
    }
    ~Posed() { Destroy(node); }
    // Plays an animation alone (no crossfade) and poses it `t` seconds in.
    void At(const char* animation, float t) {
        skeleton->ResetPose();
        skeleton->Play(0, animation, false);
        skeleton->Apply(t);
    }
    bool Draws(const char* part) {
        const int i = skeleton->Data()->PartIndex(part);
        bool drawn = false;
        skeleton->Pose().ForEachPart([&](size_t p, const Sprite&, Color c, const Affine&) { drawn |= int(p) == i && c.a > 0.5f; });
        return drawn;
    }
};

}  // namespace

TEST(RosterRigs, HaveWhatTheGamePlaysAndTheEventsItHears) {
    TestApp app;
    for (const Rig& rig : kRigs) {
        SCOPED_TRACE(rig.file);
        auto data = SkeletonData::Load(rig.file);
        ASSERT_TRUE(data);
        for (const char* name : rig.animations) EXPECT_TRUE(data->FindAnimation(name)) << name;
        for (const char* name : rig.loops) {
            const Animation* a = data->FindAnimation(name);
            if (!a) continue;
            for (const Timeline& tl : a->timelines) {
                if (tl.kind == TimelineKind::Sprite && tl.keys.front().time > 0) continue;  // a blink keyed later
                if (tl.keys.front().time > 0 || tl.keys.back().time < a->duration - 1e-4f) continue;  // held keys
                EXPECT_TRUE(JoinsUp(tl)) << name << ": a timeline jumps at the wrap";
            }
        }
        const Animation* hit = data->FindAnimation(rig.hitAnimation);
        ASSERT_TRUE(hit);
        int hits = 0;
        for (const EventKey& e : hit->events) {
            hits += e.name == rig.hitEvent;
            EXPECT_GT(e.payload.time, 0.f) << e.name << " would fire at the wrap";
            EXPECT_LT(e.payload.time, hit->duration) << e.name << " would fire at the wrap";
        }
        EXPECT_EQ(hits, 1) << rig.hitEvent << ": once per loop";
        for (const char* cue : rig.cues) {
            int n = 0;
            for (const EventKey& e : hit->events) n += e.name == cue;
            EXPECT_EQ(n, 1) << cue;
        }
        // No other animation carries the game's event: a death or a walk must not strike.
        for (const Animation& a : data->animations) {
            if (&a == hit) continue;
            for (const EventKey& e : a.events) EXPECT_NE(e.name, rig.hitEvent) << a.name;
        }
    }
}

TEST(RosterRigs, StandOnTheirPivotAtTheirHeightFacingTheirWay) {
    TestApp app;
    for (const Rig& rig : kRigs) {
        SCOPED_TRACE(rig.file);
        Posed p(rig.file);
        const Rect b = p.skeleton->DrawnBounds();
        EXPECT_NEAR(b.y, 0.f, 0.06f) << "feet on the standing line";
        EXPECT_GE(b.h, rig.minHeight);
        EXPECT_LE(b.h, rig.maxHeight);
        EXPECT_NEAR(b.Center().x, 0.f, 0.45f) << "centred over the pivot, where the shadow and the cell are";
        // The face is on the side the character walks to: the eyes sit ahead of the head's bone.
        const SkeletonData& d = *p.skeleton->Data();
        const PartSetup& eyes = d.parts[size_t(d.PartIndex("eyes"))];
        EXPECT_EQ(eyes.offset.x < 0, rig.facesLeft) << "eyes at x " << eyes.offset.x;
    }
}

TEST(RosterRigs, TheRaptorIsOneFormAtATimeAndCarriesAtItsPivot) {
    TestApp app;
    Posed p("skeletons/Raptor_A1");
    EXPECT_TRUE(p.Draws("body"));
    EXPECT_FALSE(p.Draws("bird_body")) << "the great eagle is hidden while it stands";

    p.At("eagle/fly", 0.25f);
    EXPECT_TRUE(p.Draws("bird_body"));
    EXPECT_TRUE(p.Draws("bird_legs"));
    EXPECT_FALSE(p.Draws("body"));
    EXPECT_FALSE(p.Draws("head"));
    // The carried enemy hangs from the skeleton's position: the talons are there, not a body length away.
    const Rect flying = p.skeleton->DrawnBounds();
    EXPECT_NEAR(flying.y, 0.f, 0.25f);
    EXPECT_GT(flying.w, 1.8f) << "the great eagle is much bigger than the standing figure";

    p.At("eagle/shapeshift", 10.f);  // held at its end: the eagle, ready to fly
    EXPECT_TRUE(p.Draws("bird_body"));
    EXPECT_FALSE(p.Draws("body"));
    EXPECT_FALSE(p.Draws("puff")) << "the puff has cleared";

    p.At("eagle/go_back", 10.f);  // back on its feet as the small figure
    EXPECT_TRUE(p.Draws("body"));
    EXPECT_FALSE(p.Draws("bird_body"));
    EXPECT_FALSE(p.Draws("puff"));
    const Rect standing = p.skeleton->DrawnBounds();
    EXPECT_LT(standing.w, 1.2f) << "nothing hidden is left in the drawn bounds";
}

TEST(RosterRigs, SwingArcShowsOnlyDuringTheSwing) {
    TestApp app;
    Posed p("skeletons/Swordsman_E1");
    EXPECT_FALSE(p.Draws("arc"));
    const Animation* attack = p.skeleton->Data()->FindAnimation("default/attack");
    ASSERT_TRUE(attack);
    float hitTime = -1;
    for (const EventKey& e : attack->events)
        if (e.name == "attack") hitTime = e.payload.time;
    p.At("default/attack", hitTime);
    EXPECT_TRUE(p.Draws("arc")) << "the arc flashes as the blade lands";
    p.At("default/attack", attack->duration * 0.95f);
    EXPECT_FALSE(p.Draws("arc"));
}

TEST(RosterRigs, TheBuffDogGrowsOutOfTheLittleDogsSize) {
    TestApp app;
    Posed little("skeletons/Cheems_E1");
    const float cheems = little.skeleton->DrawnBounds().h;
    Posed p("skeletons/BuffDoge_E1");
    const float full = p.skeleton->DrawnBounds().h;
    p.At("cheems/shapeshift", 0.01f);
    EXPECT_TRUE(p.Draws("puff")) << "a burst covers the swap from the little dog";
    p.At("cheems/shapeshift", 0.43f);  // the burst has cleared; the growth has not begun
    EXPECT_FALSE(p.Draws("puff"));
    const float start = p.skeleton->DrawnBounds().h;
    EXPECT_NEAR(start, cheems, 0.3f) << "the change starts at the little dog's size";
    p.At("cheems/shapeshift", 10.f);
    EXPECT_NEAR(p.skeleton->DrawnBounds().h, full, 0.05f) << "and ends in the big dog's stance";
}

TEST(GamblerSprites, EveryCardFaceTheBackAndTheBeanGlyphsAreBuilt) {
    TestApp app;
    for (int i = 0; i < 54; ++i) {
        const std::string name = (i < 10 ? "playing_card_0" : "playing_card_") + std::to_string(i);
        EXPECT_TRUE(Sprites::Find(name)) << name;
    }
    EXPECT_TRUE(Sprites::Find("playing_card_back"));
    // The bean count maps each glyph by the first character of its sprite's name.
    for (const char* glyph : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "万"}) {
        const std::string name = std::string(glyph) + "_bean_digit";
        EXPECT_TRUE(Sprites::Find(name)) << name;
    }
    for (const char* name : {"melon", "bread", "bean", "card_Gambler_A1", "card_Raptor_A1", "card_Swordsman_E1",
                             "card_Cheems_E1", "card_BuffDoge_E1"})
        EXPECT_TRUE(Sprites::Find(name)) << name;
}
